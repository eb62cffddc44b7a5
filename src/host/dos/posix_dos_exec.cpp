// Load and execute (4B00h) on POSIX: the program's DOS name goes through the
// drive table to a host file, which runs with the words of the tail as its
// arguments. The DOS command interpreter, which no Linux host has, is the
// user's shell: when the name ends in COMMAND.COM and no such file is
// there, $SHELL (or /bin/sh) runs with the arguments its tail stands for.
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "host/dos/exec_command.h"
#include "host/dos/posix_dos.h"

namespace kvt::host {
namespace {

constexpr const char* kFallbackShell = "/bin/sh";
// Each character of a tail's Shift-JIS takes at most three bytes of UTF-8.
constexpr std::size_t kTailHostMax = std::size_t{3} * 128;

// The user's shell: $SHELL when it names one, else the system's.
std::string UserShell() {
  const char* shell = std::getenv("SHELL");
  return shell != nullptr && shell[0] != '\0' ? shell : kFallbackShell;
}

std::string LastComponent(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string PosixDos::TailToHost(std::span<const std::uint8_t> tail) {
  return TextToHost(TailText(tail));
}

std::string PosixDos::TextToHost(DosName text) {
  std::array<char, kTailHostMax> out{};
  if (const int n = codec_.ToHost(text, out); n >= 0) return std::string(out.data(), n);
  std::string host;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t size = IsSjisLead(text[i]) && i + 1 < text.size() ? 2 : 1;
    const DosName character = text.subspan(i, size);
    if (const int n = codec_.ToHost(character, out); n > 0) {
      host.append(out.data(), static_cast<std::size_t>(n));
    } else {
      host.append(reinterpret_cast<const char*>(character.data()), character.size());
    }
    i += size;
  }
  return host;
}

std::uint16_t PosixDos::ExecCommand(DosName program, std::span<const std::uint8_t> tail,
                                    ChildCommand& command) {
  HostPath path;
  struct stat st;
  const bool resolved = ResolveNamed(program, path);
  if (resolved && stat(path.c_str(), &st) == 0) {
    command.path = path.c_str();
    command.argv = TailWords(TailToHost(tail));
    command.argv.insert(command.argv.begin(), command.path);
    return kDosOk;
  }
  const int error = resolved ? errno : 0;
  if (NamesCommandInterpreter(program)) {
    command.path = UserShell();
    command.argv = ShellArguments(TailToHost(tail));
    command.argv.insert(command.argv.begin(), LastComponent(command.path));
    return kDosOk;
  }
  return resolved ? Failure(error, path.parent_missing) : Refused(path.code);
}

DosResult<std::uint16_t> PosixDos::Exec(DosName program, std::span<const std::uint8_t> tail,
                                        ChildOutput& output, ChildHold& hold) {
  hold.held = false;
  ChildCommand command;
  if (const std::uint16_t code = ExecCommand(program, tail, command); code != kDosOk) {
    return {.code = code};
  }
  if (!hold.text.empty()) command.hold_text = TextToHost(hold.text);
  const DosResult<std::uint16_t> result = children_.Run(command, output);
  if (!result.ok()) {
    Refused(result.code);
    return result;
  }
  hold.held = !command.hold_text.empty() && children_.HoldsOnTerminal();
  return result;
}

}  // namespace kvt::host

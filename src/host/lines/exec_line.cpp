#include "host/lines/exec_line.h"

#include <locale.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "host/exec_signals.h"

namespace kvt::host {

namespace {

constexpr char kShell[] = "/bin/sh";

// How long a command may take to end after its group was told to; then
// it is killed.
constexpr int kEndGraceSteps = 100;
constexpr long kEndGraceStepNanos = 2'000'000;

// How long a command that closed its terminal may take to end before the
// line's reason says only that.
constexpr int kReapSteps = 100;

// A locale variable, which the line's encoding replaces.
bool IsLocaleEntry(const char* entry) {
  return std::strncmp(entry, "LANG=", 5) == 0 || std::strncmp(entry, "LC_", 3) == 0;
}

// The host's name of a locale in the encoding, or C when it has none: a
// command in C writes ASCII, which every encoding reads alike.
std::string LocaleName(CommandLocale locale) {
  if (locale == CommandLocale::kUtf8) return "C.UTF-8";
  for (const char* name : {"ja_JP.eucJP", "ja_JP.EUC-JP", "ja_JP.ujis"}) {
    if (locale_t found = newlocale(LC_CTYPE_MASK, name, nullptr)) {
      freelocale(found);
      return name;
    }
  }
  return "C";
}

// The environment of the command: the system's own, with TERM naming the
// engine on a console pty, and the locale in the line's encoding when that
// is not kvt's own. Made before the fork, where allocation is safe.
std::vector<std::string> CommandEnvironment(PtySetup setup, CommandLocale locale) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (setup == PtySetup::kConsole && std::strncmp(*entry, "TERM=", 5) == 0) continue;
    if (locale != CommandLocale::kInherited && IsLocaleEntry(*entry)) continue;
    entries.emplace_back(*entry);
  }
  if (setup == PtySetup::kConsole) entries.push_back(std::string("TERM=") + ExecLine::kTerm);
  if (locale != CommandLocale::kInherited) {
    const std::string name = LocaleName(locale);
    entries.push_back("LANG=" + name);
    entries.push_back("LC_ALL=" + name);
  }
  return entries;
}

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void RunChild(int slave, char* const argv[], char* const envp[]) {
  setsid();
  ioctl(slave, TIOCSCTTY, 0);
  dup2(slave, STDIN_FILENO);
  dup2(slave, STDOUT_FILENO);
  dup2(slave, STDERR_FILENO);
  close_range(3, ~0u, 0);
  ResetSignalsForExec();
  execve(kShell, argv, envp);
  _exit(127);
}

}  // namespace

OpenResult ExecLine::Open(const std::string& command, const std::string& spec, PtySetup setup,
                          CommandLocale locale) {
  if (command.empty()) return OpenResult::Failure(spec, "no command given");
  PseudoTerminal pair;
  if (!MakePseudoTerminal(pair, setup)) return OpenResult::Failure(spec, std::strerror(errno));

  std::string shell_name = "sh", option = "-c", text = command;
  char* argv[] = {shell_name.data(), option.data(), text.data(), nullptr};
  std::vector<std::string> environment = CommandEnvironment(setup, locale);
  std::vector<char*> envp;
  envp.reserve(environment.size() + 1);
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  pid_t child = fork();
  if (child < 0) return OpenResult::Failure(spec, std::strerror(errno));
  if (child == 0) RunChild(pair.slave.get(), argv, envp.data());
  // Only the command holds the slave now, so the master reports its end.
  pair.slave.Reset();
  return OpenResult{std::unique_ptr<Line>(new ExecLine(std::move(pair.master), spec, child)), {}};
}

ExecLine::ExecLine(UniqueFd master, std::string spec, pid_t child)
    : FdLine(std::move(master), std::move(spec)), child_(child) {}

ExecLine::~ExecLine() {
  if (Reap()) return;
  // Its pid cannot have been reused while it is unreaped, so the group is
  // still the command's. The child itself is told too: just after the fork
  // it may not have made its group yet.
  for (int signal_number : {SIGHUP, SIGTERM, SIGCONT}) {
    kill(-child_, signal_number);
    kill(child_, signal_number);
  }
  timespec step{0, kEndGraceStepNanos};
  for (int i = 0; i < kEndGraceSteps; ++i) {
    if (Reap()) return;
    nanosleep(&step, nullptr);
  }
  kill(-child_, SIGKILL);
  kill(child_, SIGKILL);
  while (waitpid(child_, &status_, 0) < 0 && errno == EINTR) {
  }
}

bool ExecLine::Closed() const {
  if (!FdLine::Closed()) return false;
  Reap();
  return true;
}

void ExecLine::SetFormat(const LineFormat& format) {
  if (!Closed()) SetPtyFormat(fd(), format);
}

void ExecLine::OnClosed() {
  // The command closed its terminal, which it does as it ends: give it a
  // moment, so the reason can say how it ended.
  timespec step{0, kEndGraceStepNanos};
  for (int i = 0; i < kReapSteps && !Reap(); ++i) nanosleep(&step, nullptr);
}

std::string ExecLine::ClosedReason() const {
  if (!Closed()) return {};
  if (status_ < 0) return "command closed its terminal";
  if (WIFSIGNALED(status_)) return "killed by signal " + std::to_string(WTERMSIG(status_));
  return "command exited with status " + std::to_string(WEXITSTATUS(status_));
}

bool ExecLine::Reap() const {
  if (status_ >= 0) return true;
  int status = 0;
  pid_t done = waitpid(child_, &status, WNOHANG);
  if (done == child_ || (done < 0 && errno == ECHILD)) {
    status_ = done == child_ ? status : 0;
    return true;
  }
  return false;
}

}  // namespace kvt::host

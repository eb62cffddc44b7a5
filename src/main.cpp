// kvt: the command line, the choice of host backends, then the system:
// start-up and the terminal loop until the user quits.
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/startup.h"
#include "core/startup_program.h"
#include "core/terminal_loop.h"
#include "host/clock/clock.h"
#include "host/command_line.h"
#include "host/dos/headless_child_runner.h"
#include "host/dos/name_codec.h"
#include "host/dos/posix_dos.h"
#include "host/dos/terminal_child_runner.h"
#include "host/keyboard/key_file_keyboard.h"
#include "host/keyboard/key_file_parser.h"
#include "host/keyboard/terminal_keyboard.h"
#include "host/machine/machine.h"
#include "host/machine/run_deadline.h"
#include "host/ports/speaker.h"
#include "host/process_exit.h"
#include "host/run_watchdog.h"
#include "host/uart/line_ports.h"
#include "host/video/cell_glyphs.h"
#include "host/video/cp932_table.h"
#include "host/video/headless_screen.h"
#include "host/video/line_charset.h"
#include "host/video/terminal_renderer.h"
#include "host/video/terminal_session.h"
#include "host/video/video_memory.h"
#include "platform/line_encoding.h"
#include "serial/line_settings.h"
#include "system/system.h"

namespace {

using namespace kvt;

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr int kExitTimeout = 124;

// After a normal end the user's terminal leaves the alternate screen; the
// last screen's text (the end banner) is written to it once more, so it
// stays there as it does when the program ends on the PC.
void LeaveLastScreen(const host::VideoMemory& video, const host::CellGlyphs& glyphs) {
  std::string text = host::DumpScreen(video, glyphs);
  while (text.size() >= 2 && text.ends_with("\n\n")) text.pop_back();
  if (text == "\n") return;
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
}

void WriteScreenDump(const std::string& path, const std::string& dump) {
  if (path.empty()) return;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << dump;
  if (!out) std::fprintf(stderr, "kvt: %s: cannot write the screen dump\n", path.c_str());
}

// The open failure as start-up met it. COM2 is opened only when "KVTI"
// chose it with "*M", which the command line does not show, so that is
// said with the line's name.
std::string OpenFailure(const std::string& error, const host::CommandLine& cl, int com_port) {
  if (com_port < 2) return error;
  const std::string chosen = " (COM2, chosen by KVTI *M)";
  if (error.starts_with(cl.com2 + ":")) return cl.com2 + chosen + error.substr(cl.com2.size());
  return cl.com2 + chosen + ": " + error;
}

// The program the command line names, as the user typed it, for messages.
std::string NamedProgramText(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& a : arguments) text += (text.empty() ? "" : " ") + a;
  return text;
}

// The name in the current file name record, in UTF-8 (at most three bytes
// for each Shift-JIS byte).
std::string RecordName(const CurrentFileName& record) {
  host::NameCodec codec;
  constexpr std::size_t kUtf8PerByte = 3;
  std::array<char, kUtf8PerByte * kFileNameBufferSize> text{};
  const int length = codec.ToHost(std::span(record.name.data(), record.length), text);
  return length < 0 ? std::string() : std::string(text.data(), static_cast<std::size_t>(length));
}

LineEncoding LineEncodingOf(host::EncodingChoice choice) {
  switch (choice) {
    case host::EncodingChoice::kShiftJis:
      break;
    case host::EncodingChoice::kUtf8:
      return LineEncoding::kUtf8;
    case host::EncodingChoice::kEucJp:
      return LineEncoding::kEucJp;
  }
  return LineEncoding::kShiftJis;
}

// A command on the line writes in the line's encoding; on a Shift-JIS
// line it keeps kvt's own environment, as it always has.
host::CommandLocale CommandLocaleOf(LineEncoding encoding) {
  switch (encoding) {
    case LineEncoding::kShiftJis:
      break;
    case LineEncoding::kUtf8:
      return host::CommandLocale::kUtf8;
    case LineEncoding::kEucJp:
      return host::CommandLocale::kEucJp;
  }
  return host::CommandLocale::kInherited;
}

const std::uint8_t* Bytes(const std::string& text) {
  return reinterpret_cast<const std::uint8_t*>(text.data());
}

int Run(const host::CommandLine& cl) {
  // Signals end kvt with its devices released; a terminal session's own
  // handlers do that while it is active.
  host::ReleaseExclusiveOnSignals();
  // The run's time limit counts from here, the key file's reading included.
  host::RealClock clock;
  host::Nanos run_end = host::kNoDeadline;
  if (cl.timeout_seconds) {
    run_end = clock.Now() + static_cast<host::Nanos>(std::llround(
                                *cl.timeout_seconds * static_cast<double>(host::kSecond)));
  }
  // What the limit's own path cannot reach in time (a read blocked in the
  // kernel, a dump that cannot be written) the watchdog ends.
  std::optional<host::RunWatchdog> watchdog;
  if (run_end != host::kNoDeadline) watchdog.emplace(run_end + host::kWatchdogGrace, kExitTimeout);
  host::Cp932Table table;
  if (!table.ok()) {
    std::fprintf(stderr, "kvt: the C library cannot convert code page 932\n");
    return kExitFailure;
  }
  host::Machine machine(clock);
  host::CellGlyphs glyphs(table);
  host::VideoMemory video;

  host::KeyScript keys;
  if (cl.headless && !cl.keys_file.empty()) {
    std::string text, error;
    switch (host::ReadKeyFileText(cl.keys_file, text, error, clock, run_end)) {
      case host::KeyFileRead::kRead:
        break;
      case host::KeyFileRead::kFailed:
        std::fprintf(stderr, "kvt: %s\n", error.c_str());
        return kExitUsage;
      case host::KeyFileRead::kTimedOut:
        WriteScreenDump(cl.screen_dump, host::DumpScreen(video, glyphs));
        return kExitTimeout;
    }
    host::KeyFileParse parsed = host::ParseKeyFile(text, table);
    if (!parsed.error.empty()) {
      std::fprintf(stderr, "kvt: %s: %s\n", cl.keys_file.c_str(), parsed.error.c_str());
      return kExitUsage;
    }
    keys = std::move(parsed.script);
  }

  // The host parts, every one built here before the system. None of them
  // touches the user's terminal: that is taken only when the session
  // starts, after the command line's checks below.
  const LineEncoding encoding = LineEncodingOf(cl.encoding);
  host::LinePorts ports(machine, cl.com1, cl.com2, cl.uart, CommandLocaleOf(encoding));
  const host::LineCharset charset(table, encoding != LineEncoding::kShiftJis,
                                  encoding == LineEncoding::kEucJp);
  host::TerminalSession session(STDIN_FILENO, STDOUT_FILENO);
  std::unique_ptr<host::Renderer> renderer;
  if (cl.headless) {
    renderer = std::make_unique<host::HeadlessScreen>(video, glyphs);
  } else {
    renderer = std::make_unique<host::TerminalRenderer>(video, glyphs, session, clock);
  }
  // Keys from the start of the run: a key wait at start-up takes the next
  // key of the file, as a user's key would.
  std::optional<host::KeyFileKeyboard> key_file;
  std::optional<host::TerminalKeyboard> terminal_keyboard;
  if (cl.headless) {
    key_file.emplace(std::move(keys), machine, video, glyphs);
  } else {
    terminal_keyboard.emplace(session.in_fd(), machine, table, *renderer);
  }
  host::KeyboardBios& keyboard =
      key_file ? static_cast<host::KeyboardBios&>(*key_file) : *terminal_keyboard;
  host::Device& keyboard_device =
      key_file ? static_cast<host::Device&>(*key_file) : *terminal_keyboard;
  // Child programs get the user's terminal, or without one a pipe into
  // the terminal window.
  std::optional<host::TerminalChildRunner> terminal_children;
  std::optional<host::HeadlessChildRunner> headless_children;
  if (cl.headless) {
    headless_children.emplace(machine, table);
  } else {
    terminal_children.emplace(machine, session, *renderer, keyboard_device);
  }
  host::ChildRunner& children =
      terminal_children ? static_cast<host::ChildRunner&>(*terminal_children) : *headless_children;
  host::PosixDos dos(machine, cl.drives, cl.arguments, children);

  System sys(Host{.clock = clock,
                  .machine = machine,
                  .dos = dos,
                  .video = video,
                  .keyboard = keyboard,
                  .status = *renderer,
                  .charset = charset,
                  .port_opener = ports});
  sys.line_coding.Choose(encoding, &charset);
  sys.terminal.key_codes =
      cl.key_codes == host::KeyCodeChoice::kVt ? KeyCodes::kVt : KeyCodes::kDos;

  // What the command line asks for is checked before the screen is taken.
  const std::string settings = cl.settings ? host::SystemSettingsText(*cl.settings) : "";
  const std::span<const std::uint8_t> settings_bytes(Bytes(settings), settings.size());
  if (cl.settings && !ParseSettingsString(sys, settings_bytes, SettingsPurpose::kCheck)) {
    std::fprintf(stderr,
                 "kvt: --settings wants a settings string such as B115200,C8,S1,PN,XH, not "
                 "'%s' (try kvt --help)\n",
                 cl.settings->c_str());
    return kExitUsage;
  }
  switch (FindNamedProgram(sys)) {
    case NamedProgram::kNone:
    case NamedProgram::kFound:
      break;
    case NamedProgram::kMissing:
      std::fprintf(stderr, "kvt: program %s not found\n",
                   RecordName(sys.platform.current_file_name).c_str());
      return kExitUsage;
    case NamedProgram::kTooLong:
      std::fprintf(stderr, "kvt: program name too long: %s\n",
                   NamedProgramText(cl.arguments).c_str());
      return kExitUsage;
  }

  if (!cl.headless) {
    std::string error;
    if (!session.Start(error)) {
      std::fprintf(stderr, "kvt: %s\n", error.c_str());
      return kExitFailure;
    }
  }
  machine.Attach(*renderer);
  host::Speaker speaker(*renderer);
  speaker.Map(machine.ports());
  machine.Attach(keyboard_device);

  // The end of the run, however it comes: the last screen drawn and
  // dumped, the user's terminal given back.
  auto finish = [&] {
    renderer->Flush();
    WriteScreenDump(cl.screen_dump, renderer->Dump());
    session.Stop();
  };
  std::optional<host::RunDeadline> deadline;
  if (run_end != host::kNoDeadline) {
    deadline.emplace(run_end, [&] {
      // A child still running ends first: it holds the terminal, or
      // would outlive a run without one.
      host::EndChildNow();
      finish();
      std::fflush(nullptr);
      host::ReleaseExclusiveDevices();
      std::_Exit(kExitTimeout);
    });
    machine.Attach(*deadline);
  }

  if (!Startup(sys)) {
    finish();
    std::fprintf(stderr, "kvt: %s\n", OpenFailure(ports.error(), cl, sys.startup.com_port).c_str());
    return kExitFailure;
  }
  // The command line's settings come after those of "KVTI", so they win.
  if (cl.settings) {
    ParseSettingsString(sys, settings_bytes, SettingsPurpose::kApply);
  }

  TerminalLoop(sys);
  // What the system sent last (a transfer's final acknowledgement) reaches
  // the peer before the line closes.
  if (host::Uart* uart = ports.uart()) uart->FinishOutput();
  finish();
  if (!cl.headless) LeaveLastScreen(video, glyphs);
  // A save the end could not make was told on a screen that is gone now:
  // the user's own terminal gets it, and the run counts as failed.
  if (!sys.core.EndMessage().empty()) {
    const std::string_view message = sys.core.EndMessage();
    std::fprintf(stderr, "kvt: %.*s\n", static_cast<int>(message.size()), message.data());
    return kExitFailure;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  host::ParseOutcome parsed = host::ParseCommandLine(argc, argv);
  if (!parsed.line) {
    std::fprintf(stderr, "kvt: %s (try kvt --help)\n", parsed.error.c_str());
    return kExitUsage;
  }
  const host::CommandLine& cl = *parsed.line;
  if (cl.help) {
    std::fputs(host::UsageText().c_str(), stdout);
    return 0;
  }
  if (cl.version) {
    std::printf("kvt %s\n", KVT_VERSION);
    return 0;
  }
  return Run(cl);
}

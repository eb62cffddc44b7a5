// kvt: the command line, the choice of host backends, then the system:
// start-up and the terminal loop until the user quits.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "console/console_dos_console.h"
#include "console/console_text_sink.h"
#include "core/startup.h"
#include "core/system.h"
#include "core/terminal_loop.h"
#include "host/clock/clock.h"
#include "host/command_line.h"
#include "host/dos/posix_dos.h"
#include "host/keyboard/key_file_keyboard.h"
#include "host/keyboard/key_file_parser.h"
#include "host/keyboard/terminal_keyboard.h"
#include "host/machine/machine.h"
#include "host/machine/run_deadline.h"
#include "host/ports/speaker.h"
#include "host/process_exit.h"
#include "host/uart/line_ports.h"
#include "host/video/cell_glyphs.h"
#include "host/video/cp932_table.h"
#include "host/video/headless_screen.h"
#include "host/video/terminal_renderer.h"
#include "host/video/terminal_session.h"
#include "host/video/video_memory.h"

namespace {

using namespace kvt;

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr int kExitTimeout = 124;

// Headless keys are held back until the terminal loop starts: the start-up
// files are read with no key pressed.
class NoKeys final : public host::KeyboardBios {
 public:
  std::optional<std::uint16_t> PeekKey() override { return std::nullopt; }
  std::uint16_t ReadKey() override { return 0; }
};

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

void WriteScreenDump(const std::string& path, const host::Renderer& renderer) {
  if (path.empty()) return;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << renderer.Dump();
  if (!out) std::fprintf(stderr, "kvt: %s: cannot write the screen dump\n", path.c_str());
}

int Run(const host::CommandLine& cl) {
  host::Cp932Table table;
  if (!table.ok()) {
    std::fprintf(stderr, "kvt: the C library cannot convert code page 932\n");
    return kExitFailure;
  }
  std::vector<host::KeyEvent> keys;
  if (cl.headless && !cl.keys_file.empty()) {
    std::string text, error;
    if (!host::ReadKeyFileText(cl.keys_file, text, error)) {
      std::fprintf(stderr, "kvt: %s\n", error.c_str());
      return kExitUsage;
    }
    host::KeyFileParse parsed = host::ParseKeyFile(text, table);
    if (!parsed.error.empty()) {
      std::fprintf(stderr, "kvt: %s: %s\n", cl.keys_file.c_str(), parsed.error.c_str());
      return kExitUsage;
    }
    keys = std::move(parsed.events);
  }

  // Signals end kvt with its devices released; a terminal session's own
  // handlers do that while it is active.
  host::ReleaseExclusiveOnSignals();
  host::RealClock clock;
  host::Machine machine(clock);
  host::CellGlyphs glyphs(table);
  host::VideoMemory video;

  host::TerminalSession session(STDIN_FILENO, STDOUT_FILENO);
  std::unique_ptr<host::Renderer> renderer;
  if (cl.headless) {
    renderer = std::make_unique<host::HeadlessScreen>(video, glyphs);
  } else {
    std::string error;
    if (!session.Start(error)) {
      std::fprintf(stderr, "kvt: %s\n", error.c_str());
      return kExitFailure;
    }
    renderer = std::make_unique<host::TerminalRenderer>(video, glyphs, session, clock);
  }
  machine.Attach(*renderer);
  host::Speaker speaker(*renderer);
  speaker.Map(machine.ports());

  NoKeys no_keys;
  std::unique_ptr<host::TerminalKeyboard> terminal_keyboard;
  if (!cl.headless) {
    terminal_keyboard =
        std::make_unique<host::TerminalKeyboard>(session.in_fd(), machine, table, *renderer);
    machine.Attach(*terminal_keyboard);
  }

  host::LinePorts ports(machine, cl.com1, cl.com2, cl.uart);
  System sys(Host{.clock = &clock,
                  .machine = &machine,
                  .video = &video,
                  .keyboard = cl.headless ? static_cast<host::KeyboardBios*>(&no_keys)
                                          : terminal_keyboard.get(),
                  .port_opener = &ports,
                  .status = renderer.get()});
  ConsoleDosConsole dos_console(sys);
  host::PosixDos dos(machine, cl.drives, cl.arguments, &dos_console);
  sys.host.dos = &dos;
  ConsoleTextSink text_sink(sys);
  sys.platform.text_sink = &text_sink;

  // The end of the run, however it comes: the last screen drawn and
  // dumped, the user's terminal given back.
  auto finish = [&] {
    renderer->Flush();
    WriteScreenDump(cl.screen_dump, *renderer);
    session.Stop();
  };
  std::optional<host::RunDeadline> deadline;
  if (cl.timeout_seconds) {
    const host::Nanos span = static_cast<host::Nanos>(
        std::llround(*cl.timeout_seconds * static_cast<double>(host::kSecond)));
    deadline.emplace(clock.Now() + span, [&] {
      finish();
      std::fflush(nullptr);
      host::ReleaseExclusiveDevices();
      std::_Exit(kExitTimeout);
    });
    machine.Attach(*deadline);
  }

  if (!Startup(sys)) {
    finish();
    std::fprintf(stderr, "kvt: %s\n", ports.error().c_str());
    return kExitFailure;
  }

  std::optional<host::KeyFileKeyboard> key_file;
  if (cl.headless) {
    key_file.emplace(std::move(keys), machine, video, glyphs);
    machine.Attach(*key_file);
    sys.host.keyboard = &*key_file;
  }

  TerminalLoop(sys);
  finish();
  if (!cl.headless) LeaveLastScreen(video, glyphs);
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

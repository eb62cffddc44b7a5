// Runs a child program on the real terminal it is started in, for the tmux
// tests of TerminalChildRunner: takes the terminal with the session, the
// renderer and the keyboard as kvt does, draws a fixed screen straight into
// video memory, and then reads keys:
//
//   x  runs the child (/bin/sh -c COMMAND) through TerminalChildRunner, and
//      appends its status (or "error N" for a DOS error) to the status file
//   h  hides the cursor
//   q  ends the driver
//
// every other key is shown as four hex digits on row 21. Neither x nor the
// child's end changes the screen, so a test can compare it before and
// after.
//
//   child_driver --ready FILE --status FILE --child COMMAND
//       the ready file gets the process id once the screen is drawn
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "host/clock/clock.h"
#include "host/dos/terminal_child_runner.h"
#include "host/keyboard/terminal_keyboard.h"
#include "host/machine/machine.h"
#include "host/video/cell_glyphs.h"
#include "host/video/cp932_table.h"
#include "host/video/terminal_renderer.h"
#include "host/video/terminal_session.h"
#include "host/video/video_memory.h"

namespace {

using kvt::host::Cell;
using kvt::host::VideoMemory;

void Put(VideoMemory& video, int row, int column, const char* bytes, std::uint8_t attr) {
  for (std::size_t i = 0; bytes[i] != '\0'; ++i) {
    video.Put(row, column + static_cast<int>(i), Cell{static_cast<std::uint8_t>(bytes[i]), attr});
  }
}

void FillScreen(VideoMemory& video) {
  Put(video, 0, 0, "child driver", 0x07);
  Put(video, 1, 0, "kanji: \x8A\xBF\x8E\x9A|end", 0x07);  // 漢字
  Put(video, 2, 0, "blue", 0x1F);
  Put(video, 2, 10, "yellow", 0xE0);
  Put(video, 24, 0, "last row", 0x70);
  video.SetCursorPosition(10, 5);
}

void ShowKey(VideoMemory& video, int index, std::uint16_t key) {
  char hex[6];
  std::snprintf(hex, sizeof hex, "%04X", key);
  Put(video, 20, (index % 16) * 5, hex, 0x07);
}

void Append(const char* path, const std::string& line) {
  if (FILE* f = std::fopen(path, "a")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

// The child's text never comes here: it writes to the terminal itself.
struct NoOutput final : kvt::host::ChildOutput {
  void Write(std::span<const std::uint8_t> /*bytes*/) override {}
};

}  // namespace

int main(int argc, char** argv) {
  const char* ready = nullptr;
  const char* status = "/dev/null";
  std::string child = "true";
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--ready") == 0) ready = argv[i + 1];
    if (std::strcmp(argv[i], "--status") == 0) status = argv[i + 1];
    if (std::strcmp(argv[i], "--child") == 0) child = argv[i + 1];
  }

  kvt::host::RealClock clock;
  kvt::host::Machine machine(clock);
  kvt::host::Cp932Table table;
  kvt::host::CellGlyphs glyphs(table);
  VideoMemory video;
  kvt::host::TerminalSession session(0, 1);
  std::string error;
  if (!session.Start(error)) {
    std::fprintf(stderr, "child_driver: %s\n", error.c_str());
    return 1;
  }
  kvt::host::TerminalRenderer renderer(video, glyphs, session, clock);
  kvt::host::TerminalKeyboard keyboard(session.in_fd(), machine, table, renderer);
  machine.Attach(renderer);
  machine.Attach(keyboard);
  kvt::host::TerminalChildRunner runner(machine, session, renderer, keyboard);

  FillScreen(video);
  renderer.Flush();
  if (ready != nullptr) Append(ready, std::to_string(getpid()));

  NoOutput output;
  const kvt::host::ChildCommand command{
      .path = "/bin/sh", .argv = {"sh", "-c", child}, .hold_text = {}};
  for (int n = 0; !keyboard.hung_up();) {
    const std::uint16_t key = keyboard.ReadKey();
    const char ch = static_cast<char>(key & 0xFF);
    if (ch == 'q') break;
    if (ch == 'h') {
      video.SetCursorShape(0x20, 0);
      continue;
    }
    if (ch == 'x') {
      const kvt::host::DosResult<std::uint16_t> result = runner.Run(command, output);
      renderer.Flush();
      Append(status,
             result.ok() ? std::to_string(result.value) : "error " + std::to_string(result.code));
      continue;
    }
    ShowKey(video, n++, key);
  }
  renderer.Flush();
  return 0;
}

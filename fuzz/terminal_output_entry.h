// One run of the terminal output engine on arbitrary bytes, shared by the
// libFuzzer target and the test that replays its corpus. The first bytes
// choose a window and the modes; the rest is a series of chunks, each either
// bytes for TerminalOutput or a text for PrintCounted. After every call the
// cursor must be on the screen, the hardware cursor where the console
// remembers it, and the memory around the video memory untouched.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "console/screen.h"
#include "console/terminal_output.h"
#include "console/windows.h"
#include "host/absent_parts.h"
#include "host/dos/posix_dos.h"
#include "system/system.h"

namespace kvt::fuzz {

struct GuardedVideo {
  static constexpr std::uint8_t kGuardByte = 0xA5;
  std::array<std::uint8_t, 64> before;
  host::VideoMemory video;
  std::array<std::uint8_t, 64> after;
  GuardedVideo() {
    before.fill(kGuardByte);
    after.fill(kGuardByte);
  }
  bool Intact() const {
    for (std::size_t i = 0; i < before.size(); ++i) {
      if (before[i] != kGuardByte || after[i] != kGuardByte) return false;
    }
    return true;
  }
};

// Returns nullptr when every check held, else what went wrong.
inline const char* CheckConsole(System& sys, const GuardedVideo& guarded) {
  const ConsoleState& con = sys.console;
  if (con.cursor.row >= kScreenRows || con.cursor.column >= kScreenColumns) {
    return "the cursor left the screen";
  }
  const host::CursorPosition hardware = guarded.video.GetCursorPosition();
  if (hardware.row != con.cursor.row || hardware.column != con.cursor.column) {
    return "the hardware cursor is not the remembered cursor";
  }
  if (con.escape_count > 2 + kEscapeBufferSize) return "the escape buffer overflowed";
  if (!guarded.Intact()) return "a write landed outside the video memory";
  return nullptr;
}

inline const char* RunTerminalOutputInput(const std::uint8_t* data, std::size_t size) {
  host::FakeClock clock;
  host::Machine machine(clock);
  host::PosixDos dos(machine, {}, {});
  GuardedVideo guarded;
  host::AbsentParts absent;
  System sys(Host{.clock = clock,
                  .machine = machine,
                  .dos = dos,
                  .video = guarded.video,
                  .keyboard = absent.keyboard,
                  .status = absent.status,
                  .charset = absent.charset,
                  .port_opener = absent.port_opener});
  ConsoleState& con = sys.console;

  std::size_t at = 0;
  auto next = [&]() -> std::uint8_t { return at < size ? data[at++] : 0; };

  const std::uint8_t setup = next();
  con.no_wrap = (setup & 0x01) != 0;
  con.escapes_off = (setup & 0x02) != 0;
  sys.startup.bright_background = (setup & 0x04) != 0;
  // A ringing bell costs a tenth of a second of fake time; most runs skip it.
  sys.startup.beep_off = (setup & 0x08) == 0;
  con.active_window = con.terminal_window;
  if (setup & 0x10) {
    // A sub-window somewhere on the screen.
    int top = next() % kScreenRows;
    int bottom = next() % kScreenRows;
    int left = next() % kScreenColumns;
    int right = next() % kScreenColumns;
    if (top > bottom) std::swap(top, bottom);
    if (left > right) std::swap(left, right);
    OpenWindow(sys, 1, top, bottom, left, right, (setup & 0x20) != 0);
  }
  if (const char* problem = CheckConsole(sys, guarded)) return problem;

  while (at < size) {
    const std::uint8_t chunk = next();
    if (chunk & 0x80) {
      // PrintCounted on a text that surely ends within the buffer.
      const int count = next();
      const std::uint8_t terminator = next();
      std::array<std::uint8_t, 257> text;
      std::size_t length = 0;
      while (length < (chunk & 0x7F) && at < size) text[length++] = data[at++];
      text[length] = terminator;
      PrintCounted(sys, text.data(), terminator, count);
    } else {
      const std::size_t end = at + chunk + 1;
      while (at < end && at < size) TerminalOutput(sys, data[at++]);
    }
    if (const char* problem = CheckConsole(sys, guarded)) return problem;
  }
  return nullptr;
}

}  // namespace kvt::fuzz

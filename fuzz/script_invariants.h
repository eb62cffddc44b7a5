// What the script commands fuzz target checks the system against: the
// settings a failing command must leave alone (and check mode leaves alone
// always), and the states no command may leave behind.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "host/lines/fake_line.h"
#include "host/video/video_memory.h"
#include "platform/file_slots.h"
#include "script/received_text.h"
#include "serial/line_settings.h"
#include "system/system.h"

namespace kvt::fuzz {

// What a command must leave alone when it fails, and what check mode
// leaves alone always.
struct Settings {
  // Every field is held by value and filled from the system by the constructor, so a record taken
  // before a command still shows the old state after it has run.
  ScriptRegisters registers;
  TerminalOptions options;
  LineSettings line;
  WindowRect active_window;
  WindowRect terminal_window;
  std::uint16_t quiet_time = 0;
  std::uint8_t flow_mode = 0;

  explicit Settings(const System& sys)
      : registers(sys.script.registers),
        options(sys.terminal),
        line(sys.serial.line_settings),
        active_window(sys.console.active_window),
        terminal_window(sys.console.terminal_window),
        quiet_time(sys.platform.idle_stopwatch.limit),
        flow_mode(sys.serial.flow_mode) {}
};

inline bool SameWindow(const WindowRect& a, const WindowRect& b) {
  return a.top == b.top && a.bottom == b.bottom && a.left == b.left && a.right == b.right;
}

inline bool SameRegisters(const ScriptRegisters& a, const ScriptRegisters& b) {
  // Both records' M and WM registers are compared whole, while the T registers are compared field
  // by field in the loop below.
  if (a.m != b.m || a.wm != b.wm) return false;
  for (int i = 0; i < kTimeRegisterCount; ++i) {
    const TimeRegister& x = a.t[i];
    const TimeRegister& y = b.t[i];
    if (x.year != y.year || x.month != y.month || x.day != y.day || x.hour != y.hour ||
        x.minute != y.minute) {
      return false;
    }
  }
  return true;
}

// What differs between two settings records; nullptr when nothing does.
// The options compared are those commands set; the loop's own fields
// (the last key, the running flag) move on their own.
// The display-off flag is left out after a program's end, which clears it.
inline const char* SettingsChange(const Settings& a, const Settings& b, bool ended = false) {
  // The first difference found ends the comparison, so when several settings changed only the
  // earliest in this order is named. The result is a string literal that the caller must not free.
  if (!SameRegisters(a.registers, b.registers)) return "a register";
  const TerminalOptions& x = a.options;
  const TerminalOptions& y = b.options;
  if (x.key_send_off != y.key_send_off || x.local_echo != y.local_echo ||
      x.kanji_bs_double != y.kanji_bs_double || x.lf_after_received_cr != y.lf_after_received_cr ||
      x.lf_after_sent_cr != y.lf_after_sent_cr ||
      (!ended && x.received_display_off != y.received_display_off)) {
    return "a terminal option";
  }
  // The flow mode is stored apart from the line settings in the system, but a change in either is
  // reported under the same name.
  if (a.line.mode != b.line.mode || a.line.baud_index != b.line.baud_index ||
      a.line.hard_flow != b.line.hard_flow || a.flow_mode != b.flow_mode) {
    return "the line settings";
  }
  if (!SameWindow(a.active_window, b.active_window)) return "the current window";
  if (!SameWindow(a.terminal_window, b.terminal_window)) return "the terminal window";
  if (a.quiet_time != b.quiet_time) return "the quiet time";
  return nullptr;
}

inline bool WindowOnScreen(const WindowRect& w) {
  // Bottom and right are inclusive, so a window of one cell, with top equal to bottom and left
  // equal to right, passes. Top and left need no upper limit of their own because bottom and right
  // bound them.
  return w.top <= w.bottom && w.bottom < kScreenRows && w.left <= w.right &&
         w.right < kScreenColumns;
}

inline int DaysInMonth(int year, int month) {
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Century years are leap only when divisible by 400: 2000 gives February 29 days, 1900 gives 28.
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  // The month must be 1 to 12, since month 0 would index before the table.
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// The states no command may leave behind.
inline const char* ImpossibleState(System& sys, const host::FakeLine& wire) {
  const ConsoleState& con = sys.console;
  if (!WindowOnScreen(con.active_window)) return "the current window is off the screen";
  // The terminal window must also stay clear of the last screen row, which the current window may
  // use.
  if (!WindowOnScreen(con.terminal_window) || con.terminal_window.bottom >= kScreenRows - 1) {
    return "the terminal window is off its rows";
  }
  if (con.cursor.row >= kScreenRows || con.cursor.column >= kScreenColumns) {
    return "the cursor is off the screen";
  }
  const ScriptState& s = sys.script;
  for (const auto& text : s.registers.wm) {
    // The last byte must be zero even when the text ends earlier, so that a scan for the
    // terminator stops inside the buffer.
    if (text[kScriptBufferSize - 1] != 0) return "a WM register's text is not terminated";
  }
  for (const TimeRegister& t : s.registers.t) {
    if (t.month > 12 || t.day > 31 || t.hour > 23 || t.minute > 59) {
      return "a T register's field is out of range";
    }
    // Month 0 passes with any day up to 31 and skips the table lookup; the check above has already
    // capped the month at 12. April 31 gets past that check and is caught here, as 31 exceeds 30.
    if (t.month >= 1 && (t.day < 1 || t.day > DaysInMonth(t.year, t.month))) {
      return "a T register's day is not in its month";
    }
  }
  const ReceivedText& r = s.received;
  // The count is checked first because it is the index of the terminator and the limit of the loop
  // below.
  if (r.count > kReceivedTextMax) return "the received text is over its size";
  if (ReceivedChars(r)[r.count] != 0) return "the received text is not zero-terminated";
  // Both copies of the ring hold the text's characters.
  const std::uint8_t* chars = ReceivedChars(r);
  for (int i = 0; i < r.count; ++i) {
    // The text may start anywhere in the ring, so its offset is folded into the first copy and
    // compared one ring length further on. Offset kReceivedRing + 3 compares entries 3 and
    // kReceivedRing + 3.
    const std::ptrdiff_t at = chars + i - r.text.data();
    if (r.text[static_cast<std::size_t>(at % kReceivedRing)] !=
        r.text[static_cast<std::size_t>(at % kReceivedRing + kReceivedRing)]) {
      return "the received text's two copies differ";
    }
  }
  if (s.gosub.depth > kGosubDepth) return "the GOSUB stack is over its depth";
  // The counter matters only while a program runs; once it has stopped, any value is accepted.
  if (sys.terminal.program_running == 1 && s.program_counter >= s.image.count) {
    return "the program counter left the program";
  }
  if (s.current_command == 0 && s.sub_state != 0) return "a sub-state outlives its command";
  const LineSettings& line = sys.serial.line_settings;
  // This must precede the baud table lookup below, which takes the index as it is.
  if (line.baud_index < kMinBaudIndex || line.baud_index > kMaxBaudIndex) {
    return "the baud index is out of range";
  }
  // The UART runs as the settings say.
  const host::LineFormat& format = wire.format();
  const int data_bits = (line.mode & kModeLengthMask) == kModeLength7 ? 7 : 8;
  const int stop_bits = (line.mode & kModeStopMask) == kModeStop2 ? 2 : 1;
  // The even bit counts only when the parity bit is set; with parity off it is ignored.
  const host::Parity parity = (line.mode & kModeParity) == 0 ? host::Parity::kNone
                              : (line.mode & kModeEven) != 0 ? host::Parity::kEven
                                                             : host::Parity::kOdd;
  if (format.baud != BaudTableRow(line.baud_index).rate || format.data_bits != data_bits ||
      format.stop_bits != stop_bits || format.parity != parity) {
    return "the UART is not programmed as the line settings say";
  }
  for (int slot = 0; slot < kFileSlotCount; ++slot) {
    if (SlotHandle(sys, slot) != 0) return "a file is left open";
  }
  return nullptr;
}

using Screen = std::array<host::Cell, std::size_t{kScreenRows} * kScreenColumns>;
// Cells are stored row by row, so row 1, column 0 lands at index kScreenColumns.
inline Screen CopyScreen(const host::VideoMemory& video) {
  Screen cells;
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenColumns; ++c) cells[r * kScreenColumns + c] = video.At(r, c);
  }
  return cells;
}

}  // namespace kvt::fuzz

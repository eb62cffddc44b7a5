/*
 * Wires the fake parts into one running system and lets a test put text and bytes in and read the
 * screen back. Feed and FillTerminal go through the output engine, while Receive takes bytes along
 * the line, the UART and the machine's polling. Snapshot and ExpectSameScreen belong together: one
 * snapshot before a dialog and one after it, then the comparison.
 */
#include "widgets/dialog_bench.h"

#include "console/terminal_output.h"
#include "serial/driver_setup.h"
#include "serial/uart_driver.h"

namespace kvt::testing {

// Members are built in the order of their declaration, not of this list: the directory is current
// before DOS is made, and sys comes last because it is handed the other parts. The path is read
// from own_dir only in the branch where own_dir holds a directory.
DialogBench::DialogBench(BenchParts given)
    : own_dir(given.own_directory ? std::optional<test::TempDirectory>(std::in_place)
                                  : std::optional<test::TempDirectory>()),
      own_cwd(given.own_directory ? std::optional<WorkingDirectory>(std::in_place, own_dir->path())
                                  : std::optional<WorkingDirectory>()),
      sys(Host{.clock = clock,
               .machine = machine,
               .dos = observed,
               .video = video,
               .keyboard = keyboard,
               .status = given.status != nullptr ? *given.status : notices,
               .charset = given.charset != nullptr ? *given.charset : shift_jis,
               .port_opener = port_opener,
               .uart = &uart}) {
  EXPECT_TRUE(machine.ports().Map(0x42, 0x43, speaker));
  EXPECT_TRUE(machine.ports().Map(0x61, 0x61, speaker));
  StartDriver(sys);
  sys.console.active_window = sys.console.terminal_window;
}

// A spin throws nothing and only sets a flag, so it becomes a failure here. Starvation is checked
// too, in case its exception was caught on the way.
DialogBench::~DialogBench() {
  EXPECT_FALSE(keyboard.starved()) << "a dialog waited for keys the test did not type";
  EXPECT_FALSE(keyboard.spun()) << "a loop polled the keyboard without letting the machine sleep";
}

void DialogBench::Feed(std::string_view bytes) {
  // The cast keeps bytes from 0x80 up positive where char is signed: 0x81 would otherwise arrive
  // as -127.
  for (char c : bytes) TerminalOutput(sys, static_cast<std::uint8_t>(c));
}

// One byte per cell, whatever the cell holds; the caller keeps column + count within the row.
std::string DialogBench::Text(int row, int column, int count) const {
  std::string text;
  for (int i = 0; i < count; ++i) text.push_back(static_cast<char>(video.At(row, column + i).ch));
  return text;
}

std::string DialogBench::Row(int row) const {
  std::string text = Text(row, 0, host::VideoMemory::kColumns);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

// Writes from where the cursor stands, so it is meant for a terminal whose cursor is still at the
// top left.
void DialogBench::FillTerminal() {
  for (int row = 0; row < 24; ++row) {
    Feed("\x1b[" + std::to_string(31 + row % 7) + "m");
    // Only 79 of 80 columns are filled, so no line wraps. The characters run from '!' to 'z', and
    // each row starts one further on than the row above, so a row put back in the wrong place
    // shows up.
    for (int i = 0; i < 79; ++i) Feed(std::string(1, static_cast<char>('!' + (row + i) % 90)));
    // No line end after the last row, as it would scroll the first one away.
    if (row < 23) Feed("\r\n");
  }
  // Row 25 holds a prompt of its own that no dialog may touch.
  for (int c = 0; c < 80; ++c) video.Put(24, c, host::Cell{'=', 0x1E});
  // A position and colours unlike the defaults, so that a dialog which merely resets them is
  // caught.
  Feed("\x1b[12;34H\x1b[32;44m");
}

ScreenSnapshot DialogBench::Snapshot() const {
  ScreenSnapshot s;
  for (int r = 0; r < host::VideoMemory::kRows; ++r) {
    for (int c = 0; c < host::VideoMemory::kColumns; ++c) s.cells[r][c] = video.At(r, c);
  }
  s.hardware_cursor = video.GetCursorPosition();
  s.cursor_start = video.cursor_start();
  s.cursor_end = video.cursor_end();
  s.cursor = sys.console.cursor;
  s.current_attribute = sys.console.current_attribute;
  s.cursor_hidden = sys.console.cursor_hidden;
  s.active_window = sys.console.active_window;
  s.open_windows = sys.console.open_windows;
  s.current_window = sys.console.current_window;
  return s;
}

void DialogBench::Receive(std::string_view bytes) {
  line.Arrive(clock.Peek(), bytes);
  uart.Poll(clock.Now());
  // Two rounds more than there are bytes: three bytes get five polls, and an empty string still
  // gets two.
  for (std::size_t i = 0; i <= bytes.size() + 1; ++i) machine.ReceivePoll();
}

// Works with EXPECT checks throughout, so one run reports every kind of difference. A field added
// to the snapshot has to be filled in Snapshot and compared here as well.
void ExpectSameScreen(const ScreenSnapshot& before, const ScreenSnapshot& after) {
  int differing = 0;
  for (int r = 0; r < host::VideoMemory::kRows; ++r) {
    for (int c = 0; c < host::VideoMemory::kColumns; ++c) {
      if (before.cells[r][c] == after.cells[r][c]) continue;
      // All differing cells are counted but only the first five are described: a lost row of 80
      // gives five messages and the total below.
      if (++differing <= 5) {
        ADD_FAILURE() << "cell (" << r << ", " << c << ") was '" << before.cells[r][c].ch << "' "
                      << int{before.cells[r][c].attr} << ", is '" << after.cells[r][c].ch << "' "
                      << int{after.cells[r][c].attr};
      }
    }
  }
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(before.hardware_cursor.row, after.hardware_cursor.row);
  EXPECT_EQ(before.hardware_cursor.column, after.hardware_cursor.column);
  EXPECT_EQ(before.cursor_start, after.cursor_start);
  EXPECT_EQ(before.cursor_end, after.cursor_end);
  EXPECT_EQ(before.cursor.row, after.cursor.row);
  EXPECT_EQ(before.cursor.column, after.cursor.column);
  EXPECT_EQ(before.current_attribute, after.current_attribute);
  EXPECT_EQ(before.cursor_hidden, after.cursor_hidden);
  EXPECT_EQ(before.active_window.top, after.active_window.top);
  EXPECT_EQ(before.active_window.bottom, after.active_window.bottom);
  EXPECT_EQ(before.active_window.left, after.active_window.left);
  EXPECT_EQ(before.active_window.right, after.active_window.right);
  EXPECT_EQ(before.open_windows, after.open_windows);
  EXPECT_EQ(before.current_window, after.current_window);
}

}  // namespace kvt::testing

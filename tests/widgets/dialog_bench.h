// Test bench of the dialogs and prompts: the whole system that a dialog
// touches, on a fake clock: headless video memory, a keyboard BIOS fed by
// the test, the speaker ports (beeps counted), DOS on POSIX for the
// double-byte table and the time, and COM1's UART on a fake line with the
// driver installed and programmed from the default settings.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "host/absent_parts.h"
#include "host/dos/posix_dos.h"
#include "host/lines/fake_line.h"
#include "host/uart/uart.h"
#include "support/notice_board.h"
#include "support/temp_directory.h"
#include "support/working_directory.h"
#include "system/system.h"
#include "tools/observed_dos.h"

namespace kvt::testing {

// BIOS keys as (scan code << 8 | character).
inline constexpr std::uint16_t kKeyEsc = 0x011B;
inline constexpr std::uint16_t kKeyEnter = 0x1C0D;
inline constexpr std::uint16_t kKeyBackspace = 0x0E08;
inline constexpr std::uint16_t kKeyUp = 0x4800;
inline constexpr std::uint16_t kKeyDown = 0x5000;
inline constexpr std::uint16_t kKeyLeft = 0x4B00;
inline constexpr std::uint16_t kKeyRight = 0x4D00;
inline constexpr std::uint16_t kKeyHome = 0x4700;
inline constexpr std::uint16_t kKeyDelete = 0x5300;
inline constexpr std::uint16_t kKeyPageUp = 0x4900;
inline constexpr std::uint16_t kKeyPageDown = 0x5100;
inline constexpr std::uint16_t kKeyF1 = 0x3B00;
inline constexpr std::uint16_t kKeyF3 = 0x3D00;

// A keyboard BIOS with keys queued by the test, each from a moment of the
// fake clock on. A dialog that is still waiting when the keys run out would
// wait for ever; after a long run of empty polls the keyboard throws, so the
// test fails with the starvation instead of hanging. Likewise a loop that polls for a key still to
// come without letting the machine sleep would never see the fake time move: after a long run of
// such polls the key is handed over and the spin reported.
class ScriptedKeyboard final : public host::KeyboardBios {
 public:
  static constexpr int kStarvedAfter = 20'000;

  explicit ScriptedKeyboard(host::FakeClock& clock) : clock_(clock) {}

  // A key, there from the given moment of the fake clock on.
  void Type(std::uint16_t key, host::Nanos at = 0) { keys_.push_back({key, at}); }
  // A character Shift-JIS lacks, as the terminal's keyboard gives it.
  void TypeForeign(char32_t c) {
    foreign_.push_back(c);
    Type(kForeignKey);
  }
  // Plain characters, one key each.
  void Type(std::string_view text) {
    for (char c : text) Type(static_cast<std::uint8_t>(c));
  }
  bool starved() const { return starved_; }
  bool spun() const { return spun_; }
  std::size_t left() const { return keys_.size(); }
  int peeks() const { return peeks_; }

  std::optional<std::uint16_t> PeekKey() override {
    ++peeks_;
    if (keys_.empty() && ++empty_peeks_ > kStarvedAfter) {
      starved_ = true;
      throw std::runtime_error("still waiting for a key after the last one the test typed");
    }
    if (keys_.empty()) return std::nullopt;
    empty_peeks_ = 0;
    if (clock_.Peek() < keys_.front().at) {
      if (++early_peeks_ <= kStarvedAfter) return std::nullopt;
      spun_ = true;
      clock_.Set(keys_.front().at);
    }
    early_peeks_ = 0;
    return keys_.front().key;
  }
  std::uint16_t ReadKey() override {
    if (keys_.empty()) return when_empty ? when_empty() : 0;
    const std::uint16_t key = keys_.front().key;
    keys_.pop_front();
    foreign_read_ = 0;
    if (key == kForeignKey && !foreign_.empty()) {
      foreign_read_ = foreign_.front();
      foreign_.pop_front();
    }
    ++taken_;
    if (on_take) on_take(taken_, key);
    return key;
  }
  char32_t ForeignCharacter() const override { return foreign_read_; }

  // Called as each key is taken, with its number (from 1): a test looks at
  // the screen there, while the dialog is open.
  std::function<void(int number, std::uint16_t key)> on_take;
  // What a read gives when no key is queued (0 without it): a test that
  // answers a waiting reader itself.
  std::function<std::uint16_t()> when_empty;

 private:
  struct Queued {
    std::uint16_t key;
    host::Nanos at;
  };
  host::FakeClock& clock_;
  std::deque<Queued> keys_;
  std::deque<char32_t> foreign_;
  char32_t foreign_read_ = 0;
  int peeks_ = 0;
  int empty_peeks_ = 0;
  int early_peeks_ = 0;
  int taken_ = 0;
  bool starved_ = false;
  bool spun_ = false;
};

// Timer channel 2 and port 61h: a beep is the speaker gate switched on;
// a beep while a tone sounds (which lengthens that tone) writes it on again
// and counts too.
class SpeakerCounter final : public host::PortDevice {
 public:
  std::uint8_t In(std::uint16_t port) override { return port == 0x61 ? port61_ : 0xFF; }
  void Out(std::uint16_t port, std::uint8_t value) override {
    if (port != 0x61) return;
    if ((value & 0x03) == 0x03) ++beeps_;
    port61_ = value;
  }
  int beeps() const { return beeps_; }

 private:
  std::uint8_t port61_ = 0x30;
  int beeps_ = 0;
};

// Everything a dialog may change that the terminal sees afterwards.
struct ScreenSnapshot {
  std::array<std::array<host::Cell, host::VideoMemory::kColumns>, host::VideoMemory::kRows> cells{};
  host::CursorPosition hardware_cursor{};
  std::uint8_t cursor_start = 0;
  std::uint8_t cursor_end = 0;
  ScreenCursor cursor;
  std::uint8_t current_attribute = 0;
  bool cursor_hidden = false;
  WindowRect active_window;
  std::uint8_t open_windows = 0;
  std::uint8_t current_window = 0;
};

// What a test gives the bench as it is made, in place of the bench's own.
struct BenchParts {
  // The display of kvt's status line and notices; the bench's notice board
  // when none is given.
  host::StatusDisplay* status = nullptr;
  // The line's charset; one for Shift-JIS when none is given.
  const host::LineCharset* charset = nullptr;
  // DOS works in a fresh directory of the bench's own, made current first.
  bool own_directory = false;
};

struct DialogBench {
  DialogBench() : DialogBench(BenchParts{}) {}
  explicit DialogBench(BenchParts given);
  ~DialogBench();

  // The bench's own working directory when it was given one; made before
  // DOS, which takes the current directory as its own when it is made.
  std::optional<test::TempDirectory> own_dir;
  std::optional<WorkingDirectory> own_cwd;
  host::FakeClock clock;
  host::Machine machine{clock};
  host::FakeLine line{clock, false};
  host::Uart uart{machine, line, host::UartModel::k16550A, 0x3F8, 4};
  host::GivenUartOpener port_opener{uart};
  host::PosixDos dos{machine, {}, {}};
  // The system's DOS: the bench's, passed through, so a test can make the
  // disk full.
  ObservedDos observed{dos};
  host::VideoMemory video;
  ScriptedKeyboard keyboard{clock};
  SpeakerCounter speaker;
  NoticeBoard notices;
  host::ShiftJisCharset shift_jis;
  System sys;

  // Text through the output engine, as received text would be shown.
  void Feed(std::string_view bytes);
  // The characters of count cells from (row, column), counted from 0.
  std::string Text(int row, int column, int count) const;
  // The characters of a row from column 0, trailing blanks and zeros cut.
  std::string Row(int row) const;
  std::uint8_t Attr(int row, int column) const { return video.At(row, column).attr; }
  // A terminal screen full of text in several colours, the cursor in the
  // middle of a row.
  void FillTerminal();
  ScreenSnapshot Snapshot() const;
  // Bytes from the peer, taken into the receive ring.
  void Receive(std::string_view bytes);
};

void ExpectSameScreen(const ScreenSnapshot& before, const ScreenSnapshot& after);

}  // namespace kvt::testing

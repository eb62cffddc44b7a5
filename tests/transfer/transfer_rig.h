// Test rig of the text upload and the log capture: the whole system on a
// fake clock, with COM1's UART on a fake line that has a wire or not, DOS
// on POSIX working in a fresh directory (names are typed as a user types
// them), the scripted keyboard of the dialogs, the speaker counted, and a
// watcher that notes every text the screen showed while the system ran, so
// a message shown before a window closes can be checked after.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "host/dos/posix_dos.h"
#include "host/lines/fake_line.h"
#include "host/uart/uart.h"
#include "support/notice_board.h"
#include "support/temp_directory.h"
#include "support/working_directory.h"
#include "system/system.h"
#include "tools/observed_dos.h"
#include "widgets/dialog_bench.h"

namespace kvt::testing {

// A device the machine looks at whenever it polls: notes each screen row
// as it stands then, and runs a test's action once its time has come.
class ScreenWatch final : public host::Device {
 public:
  explicit ScreenWatch(const host::VideoMemory& video) : video_(video) {}

  void Poll(host::Nanos now) override {
    Note();
    if (action_ && now >= action_at_) {
      std::function<void()> action = std::move(action_);
      action_ = nullptr;
      action();
    }
  }
  void AddWaits(host::WaitSet&) override {}

  // Notes the rows as they stand now; the rig calls it also as each key is
  // taken, when a dialog waiting for that key is on the screen.
  void Note() {
    for (int r = 0; r < host::VideoMemory::kRows; ++r) {
      std::string text;
      for (int c = 0; c < host::VideoMemory::kColumns; ++c) {
        const std::uint8_t ch = video_.At(r, c).ch;
        text.push_back(ch == 0 ? ' ' : static_cast<char>(ch));
      }
      text.erase(text.find_last_not_of(' ') + 1);
      rows_.insert(std::to_string(r) + ":" + text);
    }
  }

  // True when some row showed a text containing the given one (on that
  // row, when row is not negative).
  bool Saw(std::string_view text, int row = -1) const {
    for (const std::string& seen : rows_) {
      const std::size_t colon = seen.find(':');
      if (row >= 0 && seen.substr(0, colon) != std::to_string(row)) continue;
      if (seen.find(text, colon + 1) != std::string::npos) return true;
    }
    return false;
  }
  void At(host::Nanos when, std::function<void()> action) {
    action_at_ = when;
    action_ = std::move(action);
  }

 private:
  const host::VideoMemory& video_;
  std::set<std::string> rows_;
  host::Nanos action_at_ = 0;
  std::function<void()> action_;
};

struct TransferRig {
  explicit TransferRig(bool wire = false);
  ~TransferRig();

  test::TempDirectory dir;
  WorkingDirectory cwd{dir.path()};
  host::FakeClock clock;
  host::Machine machine{clock};
  host::FakeLine line;
  host::Uart uart;
  host::GivenUartOpener port_opener{uart};
  host::PosixDos dos{machine, {}, {}};
  // The system's DOS: the rig's, passed through, so a test can make the
  // disk full.
  ObservedDos observed{dos};
  host::VideoMemory video;
  ScriptedKeyboard keyboard{clock};
  SpeakerCounter speaker;
  ScreenWatch watch{video};
  NoticeBoard notices;
  host::ShiftJisCharset charset;
  System sys;

  // Keys typed as a user types them: plain characters, then a BIOS key.
  void Type(std::string_view text) { keyboard.Type(text); }
  void Key(std::uint16_t key, host::Nanos at = 0) { keyboard.Type(key, at); }
  // Bytes from the peer, there from now on.
  void Receive(std::string_view bytes) { line.Arrive(clock.Peek(), bytes); }
  // Turns of the terminal loop until the received bytes and the typed keys
  // are all handled.
  void Settle();
  std::string Row(int row) const;
};

// BIOS keys of the function keys the transfers are reached by.
inline constexpr std::uint16_t kKeyF4 = 0x3E00;
inline constexpr std::uint16_t kKeyF5 = 0x3F00;

}  // namespace kvt::testing

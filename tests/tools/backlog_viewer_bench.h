// Test bench of the backlog viewer: the script bench's whole system in a
// working directory of its own, the backlog filled through the receive
// path of the terminal loop (or straight into the store, for thousands of
// lines), and the viewer's screen read back: the rows, the highlight and
// what the status line showed while the system waited.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/terminal_loop.h"
#include "host/dos/posix_dos.h"
#include "script/script_bench.h"
#include "support/temp_directory.h"
#include "support/working_directory.h"
#include "tools/backlog.h"
#include "tools/backlog_viewer.h"

namespace kvt::testing {

inline constexpr std::uint8_t kViewerHighlight = 0x60;  // black on yellow
inline constexpr int kStatusRow = 23;
inline constexpr std::string_view kStatusText = "Selection of transmitted line = [RET]";

// Looks at the status line at every poll of the devices: a message shown
// during a wait is seen there.
class StatusWatch final : public host::Device {
 public:
  StatusWatch(const host::VideoMemory& video, std::string text) : video_(video), text_(text) {}
  void Poll(host::Nanos now) override {
    std::string row;
    for (std::size_t c = 0; c < text_.size(); ++c) {
      row.push_back(static_cast<char>(video_.At(kStatusRow, static_cast<int>(c)).ch));
    }
    if (row != text_) return;
    if (!seen) first = now;
    seen = true;
    last = now;
  }
  void AddWaits(host::WaitSet&) override {}

  bool seen = false;
  host::Nanos first = 0;
  host::Nanos last = 0;

 private:
  const host::VideoMemory& video_;
  std::string text_;
};

struct ViewerBench : ScriptBench {
  // The bench's DOS works in the bench's own directory.
  ViewerBench() : ScriptBench(BenchParts{.own_directory = true}) {}

  // The bytes come from the peer and the terminal loop takes each of them
  // to the screen and the backlog.
  void ReceiveText(std::string_view bytes) {
    // A FIFO's worth at a time, so the receive ring never overflows.
    for (std::size_t at = 0; at < bytes.size(); at += 16) {
      Receive(bytes.substr(at, 16));
      while (TerminalTurn(sys)) {
      }
    }
  }
  // Lines L00, L01, ... each ended by CR LF; the newest line then is empty.
  void ReceiveLines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += LineText(i) + "\r\n";
    ReceiveText(text);
  }
  static std::string LineText(int i) {
    std::string number = std::to_string(i);
    if (number.size() < 2) number.insert(0, 1, '0');
    return "L" + number;
  }
  // Lines straight into the store, for backlogs that wrap.
  void StoreLines(int count) {
    for (int i = 0; i < count; ++i) {
      for (char c : LineText(i)) BacklogStore(sys, static_cast<std::uint8_t>(c));
      BacklogStore(sys, '\r');
    }
  }
  // The rows 0 to 22 whose every cell has the highlight's attribute; -1
  // when no row or more than one row has it.
  int HighlightedRow() const {
    int found = -1;
    for (int row = 0; row < kStatusRow; ++row) {
      bool all = true;
      for (int c = 0; c < host::VideoMemory::kColumns; ++c) {
        all = all && Attr(row, c) == kViewerHighlight;
      }
      if (!all) continue;
      if (found != -1) return -1;
      found = row;
    }
    return found;
  }
  // Types the keys, then ESC, and runs the viewer until it ends.
  void View(std::initializer_list<std::uint16_t> keys) {
    for (std::uint16_t key : keys) keyboard.Type(key);
    keyboard.Type(kKeyEsc);
    BacklogViewer(sys);
  }

  test::TempDirectory& dir = *own_dir;
};

// Keys as the keyboard BIOS gives them.
inline constexpr std::uint16_t kKeyF6 = 0x4000;
inline constexpr std::uint16_t kKeyF7 = 0x4100;
inline constexpr std::uint16_t kKeyF8 = 0x4200;
inline constexpr std::uint16_t kKeyF9 = 0x4300;
inline constexpr std::uint16_t kKeyF10 = 0x4400;

}  // namespace kvt::testing

// Test bench of the program loader: the script bench with a working
// directory of its own for real .PRG files, DOS on POSIX, and a console
// whose direct key input is counted and shows the screen as it stands while
// the loader waits for the key, and the screen as it stood during the
// loader's last pause (its wait before the window closes on success).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <string>
#include <vector>

#include "host/dos/posix_dos.h"
#include "script/program_loader.h"
#include "script/script_bench.h"
#include "support/temp_directory.h"
#include "support/working_directory.h"

namespace kvt::testing {

using Screen =
    std::array<std::array<host::Cell, host::VideoMemory::kColumns>, host::VideoMemory::kRows>;

inline Screen CopyScreen(const host::VideoMemory& video) {
  Screen s;
  for (int r = 0; r < host::VideoMemory::kRows; ++r) {
    for (int c = 0; c < host::VideoMemory::kColumns; ++c) s[r][c] = video.At(r, c);
  }
  return s;
}

// DOS function 08h: each key it takes from the keyboard is counted, with
// the screen of that moment. The keys are the plain key x unless the test
// queues others (DOS bytes: 0 and a scan code for an extended key).
class KeyConsole {
 public:
  KeyConsole(ScriptedKeyboard& keyboard, const host::VideoMemory& video) {
    keyboard.when_empty = [this, &video]() -> std::uint16_t {
      ++reads;
      at_key = CopyScreen(video);
      if (keys.empty()) return 'x';
      const std::uint8_t key = keys.front();
      keys.erase(keys.begin());
      return key;
    };
  }

  int reads = 0;
  std::vector<std::uint8_t> keys;
  Screen at_key{};
};

// Keeps the screen of every poll of the devices; the loader's last pause
// before its window closes is the last one.
class ScreenGrabber final : public host::Device {
 public:
  explicit ScreenGrabber(const host::VideoMemory& video) : video_(video) {}
  void Poll(host::Nanos) override {
    ++polls;
    last = CopyScreen(video_);
  }
  void AddWaits(host::WaitSet&) override {}

  int polls = 0;
  Screen last{};

 private:
  const host::VideoMemory& video_;
};

struct LoaderBench : ScriptBench {
  // The bench's DOS works in the bench's own directory.
  LoaderBench() : ScriptBench(BenchParts{.own_directory = true}) {
    EXPECT_TRUE(machine.Attach(grabber));
  }
  ~LoaderBench() { machine.Detach(grabber); }

  // The file as the caller leaves it for the loader: named in the current
  // file name record and open in slot 0.
  bool Open(const std::string& name);
  // Writes TEST.PRG and loads it as the main menu does (the screen saved
  // by the caller, messages and check pass unless the flags say otherwise).
  void Load(const std::string& contents);
  // Writes TEST.PRG and loads it as start-up does.
  void LoadAtStartup(const std::string& contents);

  // The text of a screen row inside the loader window (columns 5 to 63,
  // counted from 0), trailing blanks dropped.
  static std::string WindowText(const Screen& screen, int row);
  // The inner rows of the window, from the first, up to the last with text.
  static std::vector<std::string> WindowLines(const Screen& screen);
  // The attribute the engine gives text after the colour escape.
  static std::uint8_t AttributeAfter(const char* escape);

  bool running() const { return sys.terminal.program_running == 1; }

  test::TempDirectory& dir = *own_dir;
  KeyConsole console{keyboard, video};
  ScreenGrabber grabber{video};
};

}  // namespace kvt::testing

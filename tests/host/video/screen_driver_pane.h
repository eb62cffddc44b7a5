// The screen driver (tests/drivers/screen_driver.cpp) in a tmux pane of a
// given size, which behaves as a user's terminal does (alternate screen on).
#pragma once

#include <string>

#include "support/temp_directory.h"
#include "support/tmux_pane.h"

namespace kvt::test {

inline const std::string kScreenDriver = std::string(KVT_BUILD_DIR) + "/screen_driver";

// The driver's command line; it writes its process id to dir/ready once its
// screen is drawn.
inline std::string ScreenDriverCommand(const TempDirectory& dir) {
  return Quote(kScreenDriver) + " --ready " + Quote(dir / "ready");
}

struct ScreenDriverPane {
  TempDirectory dir;
  TmuxPane pane;
  ScreenDriverPane(int columns, int rows)
      : pane("exec " + ScreenDriverCommand(dir), dir / "tmux.conf", columns, rows, true) {}
  bool Ready() const {
    return Eventually([&] { return dir.Exists("ready"); });
  }
};

}  // namespace kvt::test

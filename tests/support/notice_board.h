// What the system put on its status line and in its notices, for tests
// whose rig has no screen of its own: the text standing now and every
// notice shown, in order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/video/status_display.h"

namespace kvt::testing {

class NoticeBoard final : public host::StatusDisplay {
 public:
  void SetStatusLine(std::string_view text) override { status_line.assign(text); }
  void SetNotice(std::string_view text) override {
    notice.assign(text);
    if (!text.empty()) shown.emplace_back(text);
  }

  std::string status_line;
  std::string notice;  // the notice standing now; empty when none
  std::vector<std::string> shown;
};

}  // namespace kvt::testing

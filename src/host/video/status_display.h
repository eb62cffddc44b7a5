// What the system tells the user about itself outside the emulated screen:
// kvt's own status line under the 80x25 screen (when the terminal has a row
// for it), and a notice that stands until the system takes it away (the
// line has closed). Both are UTF-8 text; neither touches video memory.
#pragma once

#include <string_view>

namespace kvt::host {

class StatusDisplay {
 public:
  virtual ~StatusDisplay() = default;
  // The status line's text; drawn in the row under the screen when the
  // terminal has 26 rows or more, otherwise not shown.
  virtual void SetStatusLine(std::string_view text) = 0;
  // A notice for the user: on the status line when there is one, otherwise
  // over row 25 of the screen. Empty text takes it away.
  virtual void SetNotice(std::string_view text) = 0;
  // The columns the status line has: the terminal's width while there is a
  // status row, the screen's 80 otherwise.
  virtual int StatusColumns() const { return 80; }
};

}  // namespace kvt::host

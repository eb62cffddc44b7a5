// terminfo through ncurses' low-level layer. Its header defines the
// capability names as macros (bell, columns, lines...), so it is included
// in this file alone.
#include "host/video/terminal_io.h"

#include <term.h>

namespace kvt::host {

namespace {

std::string TerminfoString(const char* name, const std::string& fallback) {
  char* s = tigetstr(const_cast<char*>(name));
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return fallback;
  return s;
}

}  // namespace

TerminalStrings LoadTerminalStrings(int fd) {
  TerminalStrings out;
  int status = 0;
  if (setupterm(nullptr, fd, &status) != 0) return out;  // no terminfo entry: the defaults
  out.enter_screen = TerminfoString("smcup", "");
  out.leave_screen = TerminfoString("rmcup", "");
  out.hide_cursor = TerminfoString("civis", "");
  out.show_cursor = TerminfoString("cnorm", out.show_cursor);
  out.reset_attributes = TerminfoString("sgr0", out.reset_attributes);
  out.bell_sound = TerminfoString("bel", out.bell_sound);
  int n = tigetnum(const_cast<char*>("colors"));
  out.colours = n >= 8 ? n : 0;
  del_curterm(cur_term);
  return out;
}

}  // namespace kvt::host

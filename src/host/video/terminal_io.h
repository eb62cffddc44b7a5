// The user's terminal as the renderer sees it: a byte sink with a size and
// the few control strings that differ between terminals. TerminalSession is
// the real one; tests put a recorder in its place.
#pragma once

#include <cstddef>
#include <string>

namespace kvt::host {

struct TerminalSize {
  int rows = 0;
  int columns = 0;
  bool operator==(const TerminalSize&) const = default;
};

// What terminfo says, with ECMA-48 defaults where it says nothing.
struct TerminalStrings {
  std::string enter_screen = "\x1b[?1049h";  // smcup: the alternate screen
  std::string leave_screen = "\x1b[?1049l";  // rmcup
  std::string hide_cursor = "\x1b[?25l";     // civis
  std::string show_cursor = "\x1b[?25h";     // cnorm
  std::string reset_attributes = "\x1b[0m";  // sgr0
  std::string bell_sound = "\a";             // bel
  int colours = 8;                           // 0 on a monochrome terminal
};

// Reads terminfo for the terminal on fd ($TERM); the defaults where it has
// none.
TerminalStrings LoadTerminalStrings(int fd);

class TerminalIo {
 public:
  virtual ~TerminalIo() = default;
  // Writes everything, waiting while the terminal is slow.
  virtual void Write(const char* data, std::size_t size) = 0;
  // The size now; 0 by 0 when unknown.
  virtual TerminalSize Size() = 0;
  virtual const TerminalStrings& strings() const = 0;
  // A descriptor that becomes readable when everything must be drawn again
  // (the terminal was resized, or kvt has it back after being stopped), or
  // -1; RedrawDue drains it and says whether it fired.
  virtual int redraw_fd() const { return -1; }
  virtual bool RedrawDue() { return false; }
  // Gives the terminal back as the user had it, for a child program, and
  // takes it again.
  virtual void Suspend() = 0;
  virtual void Resume() = 0;
};

}  // namespace kvt::host

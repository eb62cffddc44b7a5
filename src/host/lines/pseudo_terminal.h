// Making a pseudo-terminal pair: the master kept by the system as its line,
// the slave set raw (the pty and pipe: lines) or as a serial console with
// the size of the terminal window (exec:).
#pragma once

#include <cstdint>
#include <string>

#include "host/lines/line.h"
#include "host/lines/unique_fd.h"

namespace kvt::host {

enum class PtySetup : std::uint8_t { kRaw, kConsole };

// The window the system shows a program on its pty: the terminal's 80
// columns and the 24 rows a program may use.
inline constexpr unsigned short kConsoleColumns = 80;
inline constexpr unsigned short kConsoleRows = 24;

struct PseudoTerminal {
  UniqueFd master;  // non-blocking, close-on-exec
  UniqueFd slave;   // set up as asked, close-on-exec
  std::string slave_path;
};

// Returns false with errno set when the pair cannot be made.
bool MakePseudoTerminal(PseudoTerminal& pair, PtySetup setup = PtySetup::kRaw);

// Gives the pty the speed and format through its master, whose attributes
// are the slave's, where the program on the slave side can read them.
void SetPtyFormat(int master, const LineFormat& format);

}  // namespace kvt::host

// Making a pseudo-terminal pair: the master kept by the system as its line,
// the slave set raw, for the pty and exec: lines.
#pragma once

#include <string>

#include "host/lines/unique_fd.h"

namespace kvt::host {

struct PseudoTerminal {
  UniqueFd master;  // non-blocking, close-on-exec
  UniqueFd slave;   // raw, close-on-exec
  std::string slave_path;
};

// Returns false with errno set when the pair cannot be made.
bool MakePseudoTerminal(PseudoTerminal& pair);

}  // namespace kvt::host

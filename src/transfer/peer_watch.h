// Whether the far side of a transfer is still there. A transfer waits for
// its peer with time limits of ten seconds and more; when the line itself
// says the peer has gone (a command that ended, a connection or device
// that closed, a program that let go of a pty after it had opened it, and
// has stayed away for a second), nothing can come any more and the
// transfer ends at once instead.
#pragma once

#include <cstdint>

namespace kvt {

struct System;

struct PeerWatch {
  // A peer held the line at some look since the transfer began: a pty
  // nobody has opened yet is still waited for.
  bool seen = false;
  // Clock ticks seen, and the hundredths last read, since the peer was
  // last there: a program that shuts and opens the pty again while it
  // starts has not left.
  std::uint8_t absent_ticks = 0;
  std::uint8_t hundredths = 0;
};

// True when the line has closed, or its peer has left after being seen and
// stayed away.
bool PeerGone(System& sys, PeerWatch& watch);

}  // namespace kvt

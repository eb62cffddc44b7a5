// Whether the far side of a transfer is still there. A transfer waits for
// its peer with time limits of ten seconds and more; when the line itself
// says the peer has gone (a command that ended, a connection or device
// that closed, a program that let go of a pty after it had opened it),
// nothing can come any more and the transfer ends at once instead.
#pragma once

namespace kvt {

struct System;

struct PeerWatch {
  // A peer held the line at some look since the transfer began: a pty
  // nobody has opened yet is still waited for.
  bool seen = false;
};

// True when the line has closed, or its peer has left after being seen.
bool PeerGone(System& sys, PeerWatch& watch);

}  // namespace kvt

// The terminal calls a tty line makes on its descriptor: attributes, modem
// lines and break. The kernel's calls by default; a test puts a recorder in
// front of them to check what a pty cannot show (a break, the modem lines of
// a port with a wire).
#pragma once

#include <termios.h>

namespace kvt::host {

class TtyControl {
 public:
  virtual ~TtyControl() = default;
  // Each returns 0 on success, -1 with errno set on failure.
  virtual int GetAttributes(int fd, termios& attributes);
  virtual int SetAttributes(int fd, const termios& attributes);  // at once
  virtual int GetModemBits(int fd, int& bits);                   // TIOCMGET
  virtual int SetModemBits(int fd, int bits);                    // TIOCMBIS
  virtual int ClearModemBits(int fd, int bits);                  // TIOCMBIC
  virtual int SetBreak(int fd, bool on);                         // TIOCSBRK, TIOCCBRK
  virtual int GetExclusive(int fd, int& exclusive);              // TIOCGEXCL
  virtual int SetExclusive(int fd);                              // TIOCEXCL
  virtual int ClearExclusive(int fd);                            // TIOCNXCL
};

}  // namespace kvt::host

/*
 * Forwards each terminal operation to one system interface call and returns its result unchanged,
 * leaving errno for the caller. No state is kept between calls.
 */
#include "host/lines/tty_control.h"

#include <sys/ioctl.h>

namespace kvt::host {

int TtyControl::GetAttributes(int fd, termios& attributes) {
  return tcgetattr(fd, &attributes);
}

int TtyControl::SetAttributes(int fd, const termios& attributes) {
  // TCSANOW: TCSADRAIN would block until the output has left the port.
  return tcsetattr(fd, TCSANOW, &attributes);
}

int TtyControl::GetModemBits(int fd, int& bits) {
  return ioctl(fd, TIOCMGET, &bits);
}

// Raises just the lines named in bits; the others keep their state, unlike with TIOCMSET.
int TtyControl::SetModemBits(int fd, int bits) {
  return ioctl(fd, TIOCMBIS, &bits);
}

int TtyControl::ClearModemBits(int fd, int bits) {
  return ioctl(fd, TIOCMBIC, &bits);
}

// The break lasts until a second call with on false ends it.
int TtyControl::SetBreak(int fd, bool on) {
  return ioctl(fd, on ? TIOCSBRK : TIOCCBRK);
}

int TtyControl::GetExclusive(int fd, int& exclusive) {
  return ioctl(fd, TIOCGEXCL, &exclusive);
}

int TtyControl::SetExclusive(int fd) {
  return ioctl(fd, TIOCEXCL);
}

int TtyControl::ClearExclusive(int fd) {
  return ioctl(fd, TIOCNXCL);
}

}  // namespace kvt::host

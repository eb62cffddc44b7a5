/*
 * Opens a master and its slave, gives the slave its first attributes, and later changes speed and
 * format through the master alone. The caller's pair is filled only once every step has worked, so
 * a failure leaves it as it was.
 */
#include "host/lines/pseudo_terminal.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <array>
#include <cerrno>

#include "host/lines/termios_format.h"

namespace kvt::host {

bool MakePseudoTerminal(PseudoTerminal& pair, PtySetup setup) {
  UniqueFd master(posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!master.valid()) return false;
  // The slave cannot be opened until its master is unlocked, so this comes before the open below.
  if (grantpt(master.get()) != 0 || unlockpt(master.get()) != 0) return false;
  std::array<char, 128> name{};
  if (ptsname_r(master.get(), name.data(), name.size()) != 0) return false;
  UniqueFd slave(::open(name.data(), O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!slave.valid()) return false;
  termios attributes{};
  if (tcgetattr(slave.get(), &attributes) != 0) return false;
  if (setup == PtySetup::kConsole) {
    MakeConsole(attributes);
    const winsize size{
        .ws_row = kConsoleRows, .ws_col = kConsoleColumns, .ws_xpixel = 0, .ws_ypixel = 0};
    if (ioctl(slave.get(), TIOCSWINSZ, &size) != 0) return false;
  } else {
    MakeRaw(attributes);
  }
  if (tcsetattr(slave.get(), TCSANOW, &attributes) != 0) return false;
  pair.master = std::move(master);
  pair.slave = std::move(slave);
  pair.slave_path = name.data();
  return true;
}

void SetPtyFormat(int master, const LineFormat& format) {
  termios attributes{};
  if (tcgetattr(master, &attributes) != 0) return;
  // A failure here goes unreported, and the pty keeps the attributes it had.
  if (ApplyLineFormat(attributes, format)) tcsetattr(master, TCSANOW, &attributes);
}

}  // namespace kvt::host

#include "host/lines/pseudo_terminal.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>

#include <array>
#include <cerrno>

#include "host/lines/termios_format.h"

namespace kvt::host {

bool MakePseudoTerminal(PseudoTerminal& pair) {
  UniqueFd master(posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!master.valid()) return false;
  if (grantpt(master.get()) != 0 || unlockpt(master.get()) != 0) return false;
  std::array<char, 128> name{};
  if (ptsname_r(master.get(), name.data(), name.size()) != 0) return false;
  UniqueFd slave(::open(name.data(), O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!slave.valid()) return false;
  termios attributes{};
  if (tcgetattr(slave.get(), &attributes) != 0) return false;
  MakeRaw(attributes);
  if (tcsetattr(slave.get(), TCSANOW, &attributes) != 0) return false;
  pair.master = std::move(master);
  pair.slave = std::move(slave);
  pair.slave_path = name.data();
  return true;
}

}  // namespace kvt::host

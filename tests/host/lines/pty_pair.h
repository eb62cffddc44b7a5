// A pseudo-terminal made by the test, so a line can be opened on its slave
// by path while the test watches and drives the master side.
#pragma once

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "host/lines/unique_fd.h"

namespace kvt::host::testing {

struct PtyPair {
  UniqueFd master;
  std::string slave_path;

  // Opens the pair; the test's own slave descriptor is closed again, so
  // the line under test is the only program on the slave side.
  static PtyPair Make() {
    int master = -1, slave = -1;
    char name[128] = {};
    PtyPair pair;
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) return pair;
    ::close(slave);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    pair.master.Reset(master);
    pair.slave_path = name;
    return pair;
  }

  // The slave's attributes, read from the master side.
  termios Attributes() const {
    termios attributes{};
    tcgetattr(master.get(), &attributes);
    return attributes;
  }
};

}  // namespace kvt::host::testing

// Choosing the host line from its spec:
//   a path (/dev/ttyUSB0)  a tty device
//   pty                    a new pseudo-terminal; its slave's path is told
//   pty:PATH               the same, and PATH a symbolic link to the slave
//   exec:COMMAND           COMMAND run by /bin/sh -c on a pty of its own, set
//                          up as a serial console
//   pipe:COMMAND           the same on a raw pty: a byte pipe
//   tcp:HOST:PORT          a raw TCP connection
//   loopback               what is sent comes back
#pragma once

#include <functional>
#include <string>

#include "host/lines/open_result.h"

namespace kvt::host {

// The encoding an exec: or pipe: command is to write its text in, through
// its locale: kInherited leaves kvt's own environment as it is.
enum class CommandLocale { kInherited, kUtf8, kEucJp };

struct LineOptions {
  // Told one line when a line has something for the user at open: the
  // slave path of a pty ("pty: /dev/pts/3"). Empty: the line goes to stderr.
  std::function<void(const std::string&)> notice;
  CommandLocale locale = CommandLocale::kInherited;
};

// Opens the line; on failure the result holds no line and one line of text
// naming the spec and the reason ("/dev/ttyUSB9: No such file or
// directory").
OpenResult OpenLine(const std::string& spec, const LineOptions& options = {});

}  // namespace kvt::host

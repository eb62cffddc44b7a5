#include "host/lines/pty_line.h"

#include <termios.h>

#include <cerrno>
#include <cstring>

#include "host/lines/pseudo_terminal.h"
#include "host/lines/termios_format.h"

namespace kvt::host {

OpenResult PtyLine::Open() {
  PseudoTerminal pair;
  if (!MakePseudoTerminal(pair)) return OpenResult::Failure("pty", std::strerror(errno));
  return OpenResult{std::unique_ptr<Line>(new PtyLine(std::move(pair.master), std::move(pair.slave),
                                                      std::move(pair.slave_path))),
                    {}};
}

PtyLine::PtyLine(UniqueFd master, UniqueFd slave, std::string slave_path)
    : FdLine(std::move(master), "pty"),
      slave_(std::move(slave)),
      slave_path_(std::move(slave_path)) {}

void PtyLine::SetFormat(const LineFormat& format) {
  termios attributes{};
  if (tcgetattr(slave_.get(), &attributes) != 0) return;
  if (ApplyLineFormat(attributes, format)) tcsetattr(slave_.get(), TCSANOW, &attributes);
}

}  // namespace kvt::host

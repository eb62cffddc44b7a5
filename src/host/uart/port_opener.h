// Where start-up gets the host side of the serial port it chose: the line
// of that port opened and an emulated UART mapped at the port's base. Only
// the chosen port's line is ever opened.
#pragma once

#include <string>

namespace kvt::host {

class Uart;

class PortOpener {
 public:
  virtual ~PortOpener() = default;
  // com_port 1 is COM1 (3F8h, IRQ 4), 2 COM2 (2F8h, IRQ 3). Returns the
  // UART, or nullptr with error() naming the line and the reason.
  virtual Uart* OpenPort(int com_port) = 0;
  virtual const std::string& error() const = 0;
  // While a child program runs, its line is given to the child: a device
  // kvt opened by its path is closed for another program to open, and
  // opened again afterwards (Uart::ReleaseLine, Uart::ReacquireLine). The
  // UART stays, so the driver installs and programs the same one again.
  // Nothing happens before a port is open; ReacquireLine then returns true.
  // False when the line cannot be taken back: it is closed from then on,
  // its ClosedReason saying why.
  virtual void ReleaseLine() = 0;
  virtual bool ReacquireLine() = 0;
};

}  // namespace kvt::host

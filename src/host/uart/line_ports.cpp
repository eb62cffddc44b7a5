/*
 * Opens the chosen port's line once and builds the UART on it.
 */
#include "host/uart/line_ports.h"

#include "host/lines/open_line.h"

namespace kvt::host {

Uart* LinePorts::OpenPort(int com_port) {
  if (uart_) return uart_.get();
  // Zero and below also select COM1, and anything above 1 selects COM2.
  const bool com1 = com_port <= 1;
  LineOptions options;
  options.locale = locale_;
  OpenResult opened = OpenLine(com1 ? com1_ : com2_, options);
  // uart_ stays empty here, so a later call tries again.
  if (!opened.line) {
    error_ = opened.error;
    return nullptr;
  }
  line_ = std::move(opened.line);
  uart_ =
      std::make_unique<Uart>(machine_, *line_, model_, com1 ? kCom1Base : kCom2Base, com1 ? 4 : 3);
  error_.clear();
  return uart_.get();
}

}  // namespace kvt::host

// The ports of the command line: COM1 and COM2 each have a line spec; the
// port that start-up chooses has its line opened and a UART of the chosen
// model mapped at its base on the machine.
#pragma once

#include <memory>
#include <string>

#include "host/command_line.h"
#include "host/lines/line.h"
#include "host/lines/open_line.h"
#include "host/machine/machine.h"
#include "host/uart/port_opener.h"
#include "host/uart/uart.h"

namespace kvt::host {

inline constexpr std::uint16_t kCom1Base = 0x3F8;
inline constexpr std::uint16_t kCom2Base = 0x2F8;

class LinePorts final : public PortOpener {
 public:
  // locale: what a command on the line is to write its text in.
  LinePorts(Machine& machine, std::string com1, std::string com2, UartModel model,
            CommandLocale locale = CommandLocale::kInherited)
      : machine_(machine),
        com1_(std::move(com1)),
        com2_(std::move(com2)),
        model_(model),
        locale_(locale) {}

  // A second call gives the UART of the first again.
  Uart* OpenPort(int com_port) override;
  const std::string& error() const override { return error_; }
  void ReleaseLine() override {
    if (uart_) uart_->ReleaseLine();
  }
  bool ReacquireLine() override { return uart_ ? uart_->ReacquireLine() : true; }

  Line* line() { return line_.get(); }
  Uart* uart() { return uart_.get(); }

 private:
  Machine& machine_;
  std::string com1_;
  std::string com2_;
  UartModel model_;
  CommandLocale locale_;
  std::unique_ptr<Line> line_;
  std::unique_ptr<Uart> uart_;
  std::string error_;
};

}  // namespace kvt::host

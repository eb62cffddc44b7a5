// The serial driver on the emulated machine with a scripted line: a fake
// clock, a 16550A or an 8250 on COM1 wired to a fake line with or without a
// wire, the DOS services, and a System with the driver installed and the
// UART programmed from the default settings.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "host/absent_parts.h"
#include "host/dos/posix_dos.h"
#include "host/lines/fake_line.h"
#include "host/uart/uart.h"
#include "serial/driver_setup.h"
#include "serial/uart_driver.h"
#include "system/system.h"

namespace kvt {

struct SerialRig {
  explicit SerialRig(bool wire = false, host::UartModel model = host::UartModel::k16550A,
                     std::uint8_t com_port = 1)
      : line(clock, wire),
        uart(machine, line, model, com_port <= 1 ? 0x3F8 : 0x2F8, com_port <= 1 ? 4 : 3),
        dos(machine, {}, {}),
        sys(Host{.clock = clock,
                 .machine = machine,
                 .dos = dos,
                 .video = video,
                 .keyboard = absent.keyboard,
                 .status = absent.status,
                 .charset = absent.charset,
                 .port_opener = port_opener,
                 .uart = &uart}) {
    sys.startup.com_port = com_port;
    StartDriver(sys);
  }

  // A device poll now, as the machine does every half millisecond.
  void Poll() {
    uart.Poll(clock.Now());
    machine.SafePoint();
  }
  // Bytes from the peer that arrive now; on a line without a wire they enter
  // the UART at receive polls, which this makes until all are in the ring
  // (or lost, when it is full).
  void Receive(std::string_view bytes) {
    line.Arrive(clock.Peek(), bytes);
    Poll();
    for (std::size_t i = 0; i <= bytes.size() + 1; ++i) machine.ReceivePoll();
  }
  std::string ReadAll() {
    std::string out;
    while (std::optional<std::uint8_t> b = ReadReceived(sys)) out.push_back(static_cast<char>(*b));
    return out;
  }
  bool Apply(std::string_view settings) { return ApplySettings(sys, settings); }
  // Serves the machine (interrupts, device polls, idle waits) for a while.
  void RunFor(host::Nanos span) { machine.WaitUntil(clock.Now() + span); }

  host::FakeClock clock;
  host::Machine machine{clock};
  host::FakeLine line;
  host::Uart uart;
  host::GivenUartOpener port_opener{uart};
  host::PosixDos dos;
  host::VideoMemory video;
  host::AbsentParts absent;
  System sys;
};

}  // namespace kvt

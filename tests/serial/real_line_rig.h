// The serial driver on a real host line: the emulated machine and a 16550A
// on COM1 in front of a tty, pty, exec:, tcp: or loopback line, the DOS
// services, and a System with the driver installed and the UART programmed
// from a settings string. The clock is the caller's: the real one where
// descriptors must wake the idle wait, the fake one where only time passes.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "host/absent_parts.h"
#include "host/dos/posix_dos.h"
#include "host/lines/line.h"
#include "host/uart/uart.h"
#include "serial/driver_setup.h"
#include "serial/uart_driver.h"
#include "system/system.h"

namespace kvt {

struct RealLineRig {
  RealLineRig(host::Clock& clock_in, std::unique_ptr<host::Line> line_in,
              host::UartModel model = host::UartModel::k16550A)
      : clock(clock_in),
        machine(clock),
        line(std::move(line_in)),
        uart(machine, *line, model, 0x3F8, 4),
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
    sys.startup.com_port = 1;
    StartDriver(sys);
  }
  ~RealLineRig() { ReleaseUart(sys); }

  bool Apply(std::string_view settings) { return ApplySettings(sys, settings); }

  host::Clock& clock;
  host::Machine machine;
  std::unique_ptr<host::Line> line;
  host::Uart uart;
  host::GivenUartOpener port_opener{uart};
  host::PosixDos dos;
  host::VideoMemory video;
  host::AbsentParts absent;
  System sys;
};

}  // namespace kvt

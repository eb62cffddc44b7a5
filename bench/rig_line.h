// The serial side of a benchmark's system: the driver on the rig's UART
// at 115200 baud, its rings and flow state fresh and the UART programmed,
// as start-up leaves them.
#pragma once

#include "serial/uart_driver.h"
#include "system/system.h"

namespace kvt {

inline void OpenRigLine(System& sys) {
  sys.serial.line_settings.baud_index = 12;
  InstallUart(sys);
  ResetRings(sys);
  ResetFlowState(sys);
  ProgramUart(sys);
}

}  // namespace kvt

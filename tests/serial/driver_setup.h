// The serial driver brought up on a test's System, as start-up brings it up:
// installed on its port, the rings and the flow state reset, the UART
// programmed from the current line settings; and a settings string applied
// as "*R" applies one (the UART programmed again from it).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "serial/line_settings.h"
#include "serial/uart_driver.h"
#include "system/system.h"

namespace kvt {

inline void StartDriver(System& sys) {
  InstallUart(sys);
  ResetRings(sys);
  ResetFlowState(sys);
  ProgramUart(sys);
}

// Returns false, leaving the settings as they were, when the text is
// malformed.
inline bool ApplySettings(System& sys, std::string_view settings) {
  return ParseSettingsString(
      sys,
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(settings.data()),
                                    settings.size()),
      SettingsPurpose::kApply);
}

}  // namespace kvt

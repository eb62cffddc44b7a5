// The settings parser's effects on the system: "*R" replaces the line
// settings when its text is well-formed, "*H" sets the UART write delay,
// "*J" and "*K" the terminal's LF options; the rest lands in the start-up
// settings.
#pragma once

#include "core/kvti_parser.h"

namespace kvt {

struct System;

class SystemKvtiTarget final : public KvtiTarget {
 public:
  explicit SystemKvtiTarget(System& sys) : sys_(sys) {}

  StartupSettings& Settings() override;
  // Kept, not applied: the UART is programmed at the end of start-up.
  void ApplySettingsString(const std::uint8_t* text) override;
  void SetUartWriteDelay(std::uint8_t value) override;
  void SetLfAfterReceivedCr() override;
  void SetLfAfterSentCr() override;

 private:
  System& sys_;
};

}  // namespace kvt

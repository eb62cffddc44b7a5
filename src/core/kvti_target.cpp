/*
 * Passes the settings parser's effects on to the shared System: plain values are stored directly,
 * a settings string goes through ParseSettingsString.
 */
#include "core/kvti_target.h"

#include <cstring>

#include "serial/line_settings.h"
#include "system/system.h"

namespace kvt {

StartupSettings& SystemKvtiTarget::Settings() {
  return sys_.startup;
}

void SystemKvtiTarget::ApplySettingsString(const std::uint8_t* text) {
  // The text must be zero-terminated; the span leaves the terminator out.
  const std::size_t length = std::strlen(reinterpret_cast<const char*>(text));
  ParseSettingsString(sys_, std::span<const std::uint8_t>(text, length), SettingsPurpose::kKeep);
}

void SystemKvtiTarget::SetUartWriteDelay(std::uint8_t value) {
  sys_.serial.line_settings.uart_write_delay = value;
}

void SystemKvtiTarget::SetLfAfterReceivedCr() {
  sys_.terminal.lf_after_received_cr = 1;
}

void SystemKvtiTarget::SetLfAfterSentCr() {
  sys_.terminal.lf_after_sent_cr = 1;
}

}  // namespace kvt

// The line settings the UART is programmed with, and their text forms: the
// comma-separated settings string accepted by the settings file and the
// script, and the 18-character display text of the settings dialog.
#pragma once

#include <cstdint>
#include <span>

namespace kvt {

struct System;

inline constexpr int kLineSettingsTextSize = 18;
inline constexpr std::uint8_t kMinBaudIndex = 1;
inline constexpr std::uint8_t kMaxBaudIndex = 12;

// Bits of LineSettings::mode (laid out as an 8251 mode byte).
enum ModeBits : std::uint8_t {
  kModeXonXoff = 0x01,
  kModeLengthMask = 0x0C,  // 10b: 7 data bits, 11b: 8 data bits
  kModeLength7 = 0x08,
  kModeLength8 = 0x0C,
  kModeParity = 0x10,
  kModeEven = 0x20,
  kModeStopMask = 0xC0,  // 01b: 1 stop bit, 11b: 2
  kModeStop1 = 0x40,
  kModeStop2 = 0xC0,
};

struct LineSettings {
  std::uint8_t mode = 0x4C;     // 8 data bits, no parity, 1 stop bit, no XON/XOFF
  std::uint8_t baud_index = 8;  // 9600
  std::uint8_t hard_flow = 0;   // 1: RTS/CTS
  std::uint8_t mode_saved = 0x4C;
  std::uint8_t baud_index_saved = 8;
  std::uint8_t hard_flow_saved = 0;
  // The pause after each UART register write, in units of the original
  // busy loop; the emulated UART needs none, so only the value is kept.
  std::uint8_t uart_write_delay = 15;
};

// One row of the baud table.
struct BaudRate {
  std::uint32_t rate;
  const char* display;    // four or five characters
  const char* setting;    // the settings string value, or nullptr
  std::uint16_t divisor;  // 115200 / rate
};

// The row of an index 1 to 12; any other index gives row 12, whose divisor
// of 1 is what the UART is programmed with then.
const BaudRate& BaudTableRow(std::uint8_t baud_index);
// 115200 divided by the rate of the index; 1 for an index outside 1 to 12.
std::uint16_t BaudDivisor(std::uint8_t baud_index);

void SaveLineSettings(LineSettings& settings);
void RestoreLineSettings(LineSettings& settings);

// Rebuilds sys.serial.display_text from the line settings.
void FormatLineSettings(System& sys);

// The UART line-control byte for a mode (divisor latch access off).
std::uint8_t LineControlValue(std::uint8_t mode);

enum class SettingsPurpose {
  kCheck,  // parse, then put the saved values back whatever the outcome
  kKeep,   // parse and keep the values; the UART is programmed later
  kApply,  // parse, then program the UART and rebuild the display text
};

// Parses a settings string such as B19200,C8,S1,PN,XH. The text ends at a
// zero byte or at the end of the span. Returns whether it was well-formed; a
// malformed text leaves the line settings exactly as they were.
bool ParseSettingsString(System& sys, std::span<const std::uint8_t> text, SettingsPurpose purpose);

}  // namespace kvt

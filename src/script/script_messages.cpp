/*
 * Writes error lines through the terminal's own output path and turns 16-bit values into decimal
 * text. DecimalText trims what FiveDigits produces, and both return their arrays by value, so no
 * buffer is shared.
 */
#include "script/script_messages.h"

#include "console/screen.h"
#include "console/terminal_output.h"
#include "system/system.h"

namespace kvt {

namespace {

constexpr std::uint8_t kErrorColour = 20;   // red
constexpr std::uint8_t kNormalColour = 70;  // bright white
constexpr int kErrorColumn = 5;
constexpr int kErrorLineMax = 21;
const std::uint8_t kLineEnd[] = "\r\n";

}  // namespace

void PrintErrorLine(System& sys, const std::uint8_t* text, int length) {
  // Skipped at column 0, which avoids a blank line; the row below is read after this line end has
  // moved the cursor.
  if (sys.console.cursor.column != 0) PrintString(sys, kLineEnd);
  SetCursor(sys, sys.console.cursor.row, kErrorColumn);
  SetColourNumber(sys, kErrorColour, 1);
  for (int i = 0; i < length && i < kErrorLineMax && text[i] != 0; ++i) {
    TerminalOutput(sys, text[i]);
  }
  PrintString(sys, kLineEnd);
  SetColourNumber(sys, kNormalColour, 1);
}

std::array<std::uint8_t, 6> FiveDigits(std::uint16_t value) {
  std::array<std::uint8_t, 6> out{};
  // Filled from the units upwards; out[5] stays zero as terminator.
  for (int i = 4; i >= 0; --i) {
    out[i] = static_cast<std::uint8_t>('0' + value % 10);
    value = static_cast<std::uint16_t>(value / 10);
  }
  return out;
}

std::array<std::uint8_t, 6> DecimalText(std::uint16_t value) {
  const std::array<std::uint8_t, 6> five = FiveDigits(value);
  std::array<std::uint8_t, 6> out{};
  // Stops at the last digit at the latest: 00407 gives "407", 00000 gives "0".
  int from = 0;
  while (from < 4 && five[from] == '0') ++from;
  for (int i = from, j = 0; i < 5; ++i, ++j) out[j] = five[i];
  return out;
}

}  // namespace kvt

// The number of the operand grammar and the two field converters under it.
// A number is gathered into a fixed field first, so the converters see
// only digits and the overflow guard works on whole places.
#include <cstdint>
#include <optional>

#include "console/screen.h"
#include "console/terminal_output.h"
#include "script/handler_contract.h"
#include "script/operands.h"
#include "system/system.h"
#include "widgets/saved_colour.h"

namespace kvt {

namespace {

constexpr int kMessageColumn = 5;
const std::uint8_t kFigureImproper[] = "\x1b[41mfigure is improper\r\n";
const std::uint8_t kDecimalImproper[] = "\x1b[41mdecimal number is improper\n";
const std::uint8_t kHexImproper[] = "\x1b[41mhexadecimal number is improper\n";
// The largest value place by place: a field above it overflows.
const std::uint8_t kLargest[kDecimalFieldWidth] = {'6', '5', '5', '3', '5'};

bool IsDecimalDigit(std::uint8_t b) {
  return b >= '0' && b <= '9';
}

// The value of a hexadecimal digit of either case; -1 for any other byte.
int HexDigitValue(std::uint8_t b) {
  if (b >= '0' && b <= '9') return b - '0';
  if (b >= 'A' && b <= 'F') return b - 'A' + 10;
  if (b >= 'a' && b <= 'f') return b - 'a' + 10;
  return -1;
}

// A number's message shows in its own red; the colour in force before it
// is restored, so what the terminal writes next is not red too.
void PrintNumberMessage(System& sys, const std::uint8_t* message) {
  const SavedColour saved = SaveColour(sys);
  PrintString(sys, message);
  RestoreColour(sys, saved);
}

std::optional<std::uint16_t> NumberFails(System& sys, bool messages) {
  if (messages) {
    SetCursor(sys, sys.console.cursor.row, kMessageColumn);
    PrintNumberMessage(sys, kFigureImproper);
  }
  return std::nullopt;
}

bool EndsNumber(std::uint8_t b, NumberEnd end) {
  return end == NumberEnd::kSeparators && (b == ',' || b == ';' || b == 0);
}

}  // namespace

FieldValue ConvertDecimalField(System& sys, const std::uint8_t* field, bool messages) {
  // While every place so far equals the largest value's, a larger digit
  // here is an overflow; once a place is smaller no later digit can be.
  bool at_limit = true;
  std::uint32_t value = 0;
  for (int i = 0; i < kDecimalFieldWidth; ++i) {
    const std::uint8_t b = field[i];
    if (!IsDecimalDigit(b)) {
      if (messages) PrintNumberMessage(sys, kDecimalImproper);
      return {};
    }
    if (at_limit) {
      if (b > kLargest[i]) return {0xFFFF, false};
      at_limit = b == kLargest[i];
    }
    value = value * 10 + static_cast<std::uint32_t>(b - '0');
  }
  return {static_cast<std::uint16_t>(value), true};
}

FieldValue ConvertHexField(System& sys, const std::uint8_t* field, bool messages) {
  std::uint16_t value = 0;
  for (int i = 0; i < kHexFieldWidth; ++i) {
    const int digit = HexDigitValue(field[i]);
    if (digit < 0) {
      if (messages) PrintNumberMessage(sys, kHexImproper);
      return {};
    }
    value = static_cast<std::uint16_t>(value * 16 + digit);
  }
  return {value, true};
}

std::optional<std::uint16_t> ParseNumber(System& sys, bool messages, NumberEnd end) {
  if (CurrentByte(sys) == 0) return NumberFails(sys, messages);
  std::uint8_t b = NextByte(sys);
  const bool hex = b == 'H' || b == 'h';
  if (hex) b = NextByte(sys);
  const int width = hex ? kHexFieldWidth : kDecimalFieldWidth;
  std::uint8_t digits[kDecimalFieldWidth];
  int count = 0;
  std::uint32_t value = 0;
  for (;;) {
    const int digit = hex ? HexDigitValue(b) : (IsDecimalDigit(b) ? b - '0' : -1);
    if (digit >= 0) {
      if (count == width) return NumberFails(sys, messages);
      digits[count++] = b;
      value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
      b = NextByte(sys);
      continue;
    }
    if (b == '_') {
      NextByte(sys);
      break;
    }
    if (EndsNumber(b, end)) break;
    return NumberFails(sys, messages);
  }
  if (count == 0) return NumberFails(sys, messages);
  // A number shorter than its field cannot overflow; it is the common case
  // in every step of a program, so it skips the field.
  if (count < width) return static_cast<std::uint16_t>(value);
  const FieldValue converted =
      hex ? ConvertHexField(sys, digits, messages) : ConvertDecimalField(sys, digits, messages);
  if (!converted.ok) return NumberFails(sys, messages);
  return converted.value;
}

}  // namespace kvt

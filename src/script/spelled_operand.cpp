/*
 * Parses one number of a "-"-separated setting, moving the caller's position only on success, so a
 * failed read leaves it unchanged.
 */
#include "script/spelled_operand.h"

namespace kvt {

std::optional<int> ReadShortField(const std::uint8_t* text, int& at, std::uint8_t end) {
  int i = at;
  int digits = 0;
  int value = 0;
  while (text[i] >= '0' && text[i] <= '9') {
    if (++digits > 2) return std::nullopt;
    value = value * 10 + (text[i] - '0');
    ++i;
  }
  if (digits == 0 || text[i] != end) return std::nullopt;
  at = i + 1;
  return value;
}

}  // namespace kvt

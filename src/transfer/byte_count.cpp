/*
 * Adds block sizes to a split count and turns it into text or one number, relying on the remainder
 * staying below 10,000.
 */
#include "transfer/byte_count.h"

namespace kvt {

void AddToByteCount(ByteCount& count, std::uint16_t size) {
  std::uint32_t remainder = count.remainder + static_cast<std::uint32_t>(size);
  // The sum can reach 9,999 + 65,535 = 75,534, so up to seven carries may be needed.
  while (remainder >= kTenThousand) {
    remainder -= kTenThousand;
    ++count.ten_thousands;
  }
  count.remainder = static_cast<std::uint16_t>(remainder);
}

int ByteCountText(const ByteCount& count, std::uint8_t* out) {
  std::uint8_t digits[kByteCountTextSize];
  int n = 0;
  std::uint32_t remainder = count.remainder;
  // Digits come out lowest first: 3 and 7 must give 7, 0, 0, 0, 3, reversed to 30007, not 37.
  const int fixed = count.ten_thousands != 0 ? 4 : 1;
  do {
    digits[n++] = static_cast<std::uint8_t>('0' + remainder % 10);
    remainder /= 10;
  } while (remainder != 0 || n < fixed);
  for (std::uint32_t high = count.ten_thousands; high != 0; high /= 10) {
    digits[n++] = static_cast<std::uint8_t>('0' + high % 10);
  }
  for (int i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
  out[n] = 0;
  return n;
}

std::uint64_t ByteCountValue(const ByteCount& count) {
  return static_cast<std::uint64_t>(count.ten_thousands) * kTenThousand + count.remainder;
}

}  // namespace kvt

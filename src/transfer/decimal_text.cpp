// The 32-bit decimal conversion of the YMODEM length and the status
// window's numbers: the weights of the value's set bits are added up in
// three base-10,000 parts, then each part is written as four digits.
#include <array>
#include <cstdint>

#include "transfer/header_block.h"

namespace kvt {

namespace {

constexpr std::uint32_t kPartBase = 10000;
constexpr int kParts = 3;
// Bits up to this one weigh less than 10,000 and go straight into the
// lowest part.
constexpr int kLastDirectBit = 13;
constexpr int kValueBits = 32;

using Parts = std::array<std::uint16_t, kParts>;  // lowest part first

// The base-10,000 parts of the weights of bits 14 to 31.
constexpr std::array<Parts, kValueBits> MakeWeights() {
  std::array<Parts, kValueBits> weights{};
  for (int bit = kLastDirectBit + 1; bit < kValueBits; ++bit) {
    std::uint64_t weight = std::uint64_t{1} << bit;
    for (int part = 0; part < kParts; ++part) {
      weights[bit][part] = static_cast<std::uint16_t>(weight % kPartBase);
      weight /= kPartBase;
    }
  }
  return weights;
}

constexpr std::array<Parts, kValueBits> kWeights = MakeWeights();

// Adds an amount below 10,000 to a part and carries into the ones above.
void AddToPart(Parts& parts, int part, std::uint32_t amount) {
  for (int i = part; i < kParts && amount != 0; ++i) {
    std::uint32_t sum = parts[i] + amount;
    amount = 0;
    if (sum >= kPartBase) {
      sum -= kPartBase;
      amount = 1;
    }
    parts[i] = static_cast<std::uint16_t>(sum);
  }
}

}  // namespace

int Decimal32ToText(std::uint32_t value, std::uint8_t* out) {
  Parts parts{};
  for (int bit = 0; bit < kValueBits; ++bit) {
    if ((value >> bit & 1U) == 0) continue;
    if (bit <= kLastDirectBit) {
      AddToPart(parts, 0, std::uint32_t{1} << bit);
      continue;
    }
    for (int part = 0; part < kParts; ++part) AddToPart(parts, part, kWeights[bit][part]);
  }
  // Four digits a part, highest part first, leading zeros left out.
  static constexpr std::array<std::uint16_t, 4> kPlaces = {1000, 100, 10, 1};
  int length = 0;
  for (int part = kParts - 1; part >= 0; --part) {
    for (const std::uint16_t place : kPlaces) {
      const int digit = parts[part] / place % 10;
      if (length == 0 && digit == 0) continue;
      out[length++] = static_cast<std::uint8_t>('0' + digit);
    }
  }
  out[length] = 0;
  return length;
}

}  // namespace kvt

// The transfer's byte count in its two parts, ten-thousands and the
// remainder below 10,000, and its display form: the ten-thousands part
// followed by the remainder as exactly four digits when the ten-thousands
// part is not zero, so 12 and 345 show as 120345; the remainder alone
// otherwise, zero as "0".
#pragma once

#include <cstdint>

#include "transfer/transfer_state.h"

namespace kvt {

inline constexpr std::uint16_t kTenThousand = 10000;
// The longest display text: ten digits of the ten-thousands part, four of
// the remainder and the terminating zero.
inline constexpr int kByteCountTextSize = 15;

void AddToByteCount(ByteCount& count, std::uint16_t size);
// Writes the display text and its terminating zero; returns its length.
int ByteCountText(const ByteCount& count, std::uint8_t* out);
// The count as one number.
std::uint64_t ByteCountValue(const ByteCount& count);

}  // namespace kvt

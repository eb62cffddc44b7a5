// The control sequences after ESC [ once their final letter has come:
// cursor addressing and movement, erasing, line insertion and deletion,
// cursor save and restore, cursor visibility and colours. The collected
// bytes are the ones between "[" and the final letter.
#pragma once

#include <cstdint>

namespace kvt {

struct System;

// Runs one sequence on the bytes collected before its final byte, or
// ignores it when they are malformed.
using CsiHandler = void (*)(System& sys, const std::uint8_t* bytes, int length);

// The handler of the sequence the byte ends; nullptr for a byte that ends
// no sequence.
CsiHandler FindCsiHandler(std::uint8_t final_byte);

}  // namespace kvt

// The control sequences after ESC [ once their final letter has come:
// cursor addressing and movement, erasing, line insertion and deletion,
// cursor save and restore, cursor visibility and colours. The collected
// bytes are the ones between "[" and the final letter.
#pragma once

#include <cstdint>

namespace kvt {

struct System;

// True for the bytes that end a control sequence.
bool IsCsiFinal(std::uint8_t byte);
// Runs the sequence, or ignores it when its parameters are malformed.
void ExecuteCsi(System& sys, std::uint8_t final_byte, const std::uint8_t* bytes, int length);

}  // namespace kvt

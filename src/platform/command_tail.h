// Reading the command tail of the running program: the text after the
// program's name, without its blanks.
#pragma once

#include <cstdint>
#include <span>

namespace kvt {

struct System;

struct CommandTailResult {
  int result = 1;  // 0 copied, 1 the tail is empty, 2 the maximum was reached
  int count = 0;   // bytes stored before the CR (on result 0 the CR follows them)
};

// Copies the tail without its blanks into destination until its CR, which
// is stored behind the copy; gives up with 2 after examining maximum tail
// bytes (blanks included) without meeting the CR. Never writes past the
// destination: a destination that fills up also ends with 2.
CommandTailResult ReadCommandTail(System& sys, std::span<std::uint8_t> destination, int maximum);

}  // namespace kvt

// How the program loader writes in its " Program reading" window: every
// message stands indented by five columns, the frame's column and the one
// inside it kept clear, also after an error line or a handler's report
// that ended at the left edge.
#pragma once

#include <cstdint>

namespace kvt {

struct System;

// Prints the zero-terminated message from column 5 when the cursor stands at
// the left edge, then moves the cursor five columns on.
void PrintLoaderMessage(System& sys, const std::uint8_t* text);

}  // namespace kvt

// The choice of transfer protocol: a list of the five protocols in the
// transfer-type window (rows 1 to 7, columns 1 to 40) under the title of
// the direction.
#pragma once

#include <cstdint>

namespace kvt {

struct System;

// Enter takes the highlighted line, the digits 1 to 5 their line, ESC
// cancels; other keys show the list again. Returns 1 to 5, or 0 when the
// user cancelled. The list is drawn over the screen as it stands: the
// caller saves the screen before and restores it after.
std::uint8_t ProtocolMenu(System& sys, const char* title);

}  // namespace kvt

// The question the text upload asks first: whether the file goes out with
// the short pacing.
#pragma once

#include <cstdint>

namespace kvt {

struct System;

// " highspeed send selected?": "1" sets high_speed_send, "2" clears it,
// ESC leaves it. Restores the screen and returns the answer ("1", "2" or
// ESC).
std::uint8_t AskHighSpeed(System& sys);

}  // namespace kvt

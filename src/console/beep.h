// The speaker beep: a short 1 kHz tone from timer channel 2, gated on and
// off through port 61h. Silent while the beep_off setting is on.
#pragma once

namespace kvt {

struct System;

void Beep(System& sys);

}  // namespace kvt

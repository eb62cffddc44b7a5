// Clock services built on the DOS time of day: the seconds timers, tick
// waits, hundredths delays and the idle stopwatch. Every wait is a polling
// loop that lets the machine sleep until the clock can have changed.
#pragma once

#include <cstdint>

#include "platform/platform_state.h"

namespace kvt {

struct System;

// Updates the timer; the caller reads its expired flag right after.
void PollSecondsTimer(System& sys, SecondsTimer& timer);
// Starts a timer: sets the limit and zeroes the counter.
void StartSecondsTimer(SecondsTimer& timer, std::uint8_t limit);
// Returns after count changes of the hundredths field.
void WaitTicks(System& sys, int count);
// Returns once more than n hundredths have passed.
void DelayHundredths(System& sys, std::uint8_t n);
// Advances the idle stopwatch.
void PollIdleStopwatch(System& sys);

}  // namespace kvt

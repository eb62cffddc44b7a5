// Waiting for a key in the modal loops (dialogs, prompts, editors): ReadKey
// polled until a key comes, with the machine left to sleep between polls, so
// a dialog left open costs nothing and time goes on while it waits.
#pragma once

#include <cstdint>

namespace kvt {

struct System;

// The next key from ReadKey; never 0.
std::uint8_t WaitKey(System& sys);
// Waits until the given key is typed; every other key is ignored.
void WaitForKey(System& sys, std::uint8_t key);

}  // namespace kvt

// The hot keys: the function keys and a few others come to the terminal
// loop as the prefix 1Ch and a letter. A letter runs its action at once;
// no letter (F1) opens the main menu. With a menu password set, the
// password must be typed first.
#pragma once

namespace kvt {

struct System;

// Called by the terminal loop after it read 1Ch; runs at most one action.
void HotKey(System& sys);

}  // namespace kvt

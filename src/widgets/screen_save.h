// The screen save of the dialogs: one buffer, no nesting. SaveScreen takes
// rows 1 to 24 with their attributes and the state the terminal writes with,
// then closes the sub-windows so the dialog draws on the whole screen;
// RestoreScreen gives all of it back. A second save overwrites the first, so
// a dialog that calls another restores before the inner one saves.
#pragma once

namespace kvt {

struct System;

void SaveScreen(System& sys);
void RestoreScreen(System& sys);

}  // namespace kvt

// The terminal loop: each turn lets a running program take a step, then
// handles at most one typed key or, when no key waits, one received
// character. Menus, dialogs and transfers run inside a turn and return to
// it.
#pragma once

namespace kvt {

struct System;

// One turn. Returns true when something happened (a key, a received byte,
// a program command, an editor sending step); false when the turn found
// nothing to do.
bool TerminalTurn(System& sys);

// Runs turns until the session has been shut down; the machine sleeps
// after a turn that found nothing.
void TerminalLoop(System& sys);

}  // namespace kvt

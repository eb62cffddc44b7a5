// The program loader: reads a .PRG file from file slot 0 into the program
// image, runs the check pass, reports in the " Program reading" window and
// starts the program when everything is in order.
#pragma once

namespace kvt {

struct System;

// Loads the file named in the current file name record, open in slot 0.
// On success the program is running; slot 0 is closed either way.
void LoadProgram(System& sys);
// The check pass: every command's handler parses its operand once in check
// mode. Sets the error on the first failure.
void CheckProgram(System& sys);
// Start-up's load: the screen saved before and restored after, messages
// shown, no check pass.
void LoadStartupScript(System& sys);

}  // namespace kvt

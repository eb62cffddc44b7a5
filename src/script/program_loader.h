// The program loader: reads a .PRG file from file slot 0 into the program
// image, runs the check pass, reports in the " Program reading" window and
// starts the program when everything is in order.
//
// What a load does follows the loader's flags in ScriptState::loader: quiet
// (no window, no progress messages, no key wait; the failure reports still
// print), skip_check and keep_registers, set by the caller beforehand (see
// program_options.h) and cleared when the load ends.
#pragma once

#include <cstdint>

namespace kvt {

struct System;

// Whether the loader saves the screen before its window (start-up and a
// chained program) or the caller has saved it (the main menu's prompt). The
// window is closed by restoring the saved screen either way.
enum class LoaderScreen : std::uint8_t { kCallerSaved, kSave };

// Loads the file named in the current file name record, open in slot 0.
// On success the program is running; slot 0 is closed either way.
void LoadProgram(System& sys);
void LoadProgram(System& sys, LoaderScreen screen);
// The check pass: every command's handler parses its operand once in check
// mode. Sets the error on the first failure.
void CheckProgram(System& sys);
// Start-up's load: the screen saved before and restored after, messages
// shown, no check pass.
void LoadStartupScript(System& sys);
// The terminal loop's load of the program a RUN named (with its options
// already in the loader's flags and ".PRG" appended): opens it and loads
// it with the screen saved. Returns 0 when the program runs.
int LoadChainedProgram(System& sys);

}  // namespace kvt

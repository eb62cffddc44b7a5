// The options a program name may carry behind a comma: "R" keeps the
// registers and the script's open files across the change of program, "E"
// skips the check pass (and, for a program chained by RUN, loads it without
// window and messages). The main menu and RUN cut them off the name before
// ".PRG" is appended, then hand them to the loader's flags.
#pragma once

#include <cstdint>

namespace kvt {

struct System;
struct CurrentFileName;

struct ProgramOptions {
  bool keep_registers = false;  // "R"
  bool skip_check = false;      // "E"
};

// Cuts everything from the first comma off the name and reads the option
// letters right behind that comma, in either order; the scan stops at the
// first other byte. A name without a comma is left as it is.
ProgramOptions CutProgramOptions(CurrentFileName& name);

// Sets the loader's flags for the next load from the options; quiet_with_e
// is set for RUN, where "E" also loads quietly.
void SetLoadOptions(System& sys, ProgramOptions options, bool quiet_with_e);

}  // namespace kvt

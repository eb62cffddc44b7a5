// The start-up program: the file named on the command line (or
// "AUTOEXEC.PRG"), already open in file slot 0 when this is called. The
// script loader takes it over through CoreState::load_startup_program
// (the screen saved before its window, the check pass skipped); while no
// loader is there, the file is closed and nothing runs.
#pragma once

namespace kvt {

struct System;

void LoadStartupProgram(System& sys);

}  // namespace kvt

// The start-up program: the file named on the command line (or
// "AUTOEXEC.PRG"), already open in file slot 0 when this is called. This is
// where the script loader takes it over, with the screen saved before its
// window and the check pass skipped; until the script engine exists, the
// file is closed and nothing runs.
#pragma once

namespace kvt {

struct System;

void LoadStartupProgram(System& sys);

}  // namespace kvt

// Runs a program case: a fresh system on the fake clock works in a
// directory of its own holding the case's files; the program is written
// there as AUTOEXEC.PRG and loaded as start-up loads it, then the terminal
// loop turns (keys and line bytes arriving at their moments) until the
// program ends or a limit of turns or fake time is reached. Every
// expectation is then compared, and each one that does not hold is
// returned with the case-file line that stated it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "script/program_case.h"

namespace kvt::testing {

struct CaseMismatch {
  int line = 0;  // in the case file; 0 for the case as a whole
  std::string message;
};

struct CaseLimits {
  int turns = 1'000'000;
  std::int64_t fake_ms = 600'000;
};

// The registers are those of the moment the program ended: as END found
// them, or as they stood before the command that failed.
std::vector<CaseMismatch> RunProgramCase(const ProgramCase& c, const CaseLimits& limits = {});

}  // namespace kvt::testing

// Starting a child program: fork and exec in a process group of its own,
// with the signal dispositions and mask a shell gives its commands, the
// given descriptors as its standard input, output and error and no other of
// kvt's, and, on a terminal kvt holds, the terminal's foreground. Whether
// the exec worked is known before SpawnChild returns, so a program that
// cannot be run is a DOS error code and never a child's exit status.
#pragma once

#include <sys/types.h>

#include <cstdint>

#include "host/dos/child_runner.h"

namespace kvt::host {

// The descriptors the child gets as 0, 1 and 2 (the same one may stand
// twice), and the terminal whose foreground its group takes (-1 for none).
struct ChildSetup {
  int in = -1;
  int out = -1;
  int err = -1;
  int foreground = -1;
};

struct SpawnedChild {
  std::uint16_t code = kDosOk;  // the DOS code of the failure, or 0
  pid_t pid = -1;               // also the id of its process group
};

// DOS load-and-execute's code for an errno of fork or exec.
std::uint16_t ExecFailureCode(int error);

// Starts the command. On success the child's group is remembered for the
// ways out (HoldChildUntilExit) and the caller reaps it; on failure nothing
// is left running and the terminal's foreground is kvt's again. SIGCHLD's
// place in the caller's signal mask is left as it was.
SpawnedChild SpawnChild(const ChildCommand& command, const ChildSetup& setup);

}  // namespace kvt::host

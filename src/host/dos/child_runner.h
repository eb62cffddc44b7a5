// Running a host program for the DOS load-and-execute service: what to run,
// and the runner that gives it kvt's terminal (TerminalChildRunner) or, in a
// run without one, a pipe whose text reaches the terminal window
// (HeadlessChildRunner). The system is suspended in Run while the child
// runs; the machine goes on delivering interrupts and serving its devices
// (the line, the run-time limit) in its idle wait.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/dos/child_output.h"
#include "host/dos/dos_services.h"

namespace kvt::host {

// A host program and its arguments, argv[0] first.
struct ChildCommand {
  std::string path;
  std::vector<std::string> argv;
  // Shown on the child's terminal after it ended, before a key is waited
  // for there, by a runner that holds (HoldsOnTerminal); empty for none.
  std::string hold_text;
  bool operator==(const ChildCommand&) const = default;
};

class ChildRunner {
 public:
  virtual ~ChildRunner() = default;
  // Runs the command to its end. The value is its exit status; a child
  // ended by a signal gives 128 plus the signal's number, in the byte DOS
  // returns (4Dh). Fails with the DOS code of what kept it from starting:
  // 2 for a program that does not exist, 3 for a missing directory on its
  // way, 5 for one that may not be run (no permission, a directory), 11 for
  // a file that is no program the host can run, 8 when the host has no
  // memory or processes left, 4 when it has no descriptors left.
  virtual DosResult<std::uint16_t> Run(const ChildCommand& command, ChildOutput& output) = 0;
  // True when the child runs on a terminal of its own, where Run shows the
  // command's hold text and waits for a key before kvt's screen is back.
  virtual bool HoldsOnTerminal() const { return false; }
};

// The runner of a run that starts no children (fuzz targets, benchmarks,
// tests of other things): every program is missing (code 2).
class NoChildRunner final : public ChildRunner {
 public:
  DosResult<std::uint16_t> Run(const ChildCommand& /*command*/, ChildOutput& /*output*/) override {
    return {.code = kDosFileNotFound};
  }
};

}  // namespace kvt::host

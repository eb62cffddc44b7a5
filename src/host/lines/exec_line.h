// The exec: line: a command run with /bin/sh -c on a pseudo-terminal of its
// own (raw, its own session, the pty its controlling terminal). The master
// is the line. When the command has ended and its output is read, the line
// is closed; the child is reaped, and closing the line ends its process
// group. No wire.
#pragma once

#include <sys/types.h>

#include <string>

#include "host/lines/fd_line.h"
#include "host/lines/open_result.h"

namespace kvt::host {

class ExecLine final : public FdLine {
 public:
  // spec: the whole line spec ("exec:COMMAND"), for messages.
  static OpenResult Open(const std::string& command, const std::string& spec);
  ~ExecLine() override;

  // Once the line has closed, each look also reaps the command if it has
  // ended, so it does not stay a zombie until the line is destroyed.
  bool Closed() const override;
  // Speed and format go to the pty's attributes, where the command can read
  // them.
  void SetFormat(const LineFormat& format) override;

  // The child's wait status once it is reaped, else -1. Its pty closes
  // as it ends, so it may be reaped a moment after the line closed.
  int exit_status() const { return status_; }

 private:
  ExecLine(UniqueFd master, std::string spec, pid_t child);
  void OnClosed() override;
  // Reaps the child if it has ended; returns true once it is reaped.
  bool Reap() const;

  pid_t child_;
  mutable int status_ = -1;
};

}  // namespace kvt::host

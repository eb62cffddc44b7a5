// The exec: and pipe: lines: a command run with /bin/sh -c on a
// pseudo-terminal of its own (its own session, the pty its controlling
// terminal). For exec: the pty is what a getty gives a serial console (echo,
// line editing, CR to NL in, NL to CR NL out, signals, 80x24, TERM naming
// the terminfo entry of the engine), so a shell works there; for pipe: it
// is raw, a byte pipe for peers that speak a protocol. The master is the
// line. When the command has ended and its output is read, the line is
// closed; the child is reaped, and closing the line ends its process group.
// No wire.
#pragma once

#include <sys/types.h>

#include <string>

#include "host/lines/fd_line.h"
#include "host/lines/open_line.h"
#include "host/lines/open_result.h"
#include "host/lines/pseudo_terminal.h"

namespace kvt::host {

class ExecLine final : public FdLine {
 public:
  // The terminfo entry named to a command on a console pty: of the entries
  // a host has, the one whose sequences the engine carries out.
  static constexpr char kTerm[] = "pcansi";

  // spec: the whole line spec ("exec:COMMAND"), for messages. locale: the
  // encoding the command's locale is to name, so that it writes what kvt
  // reads.
  static OpenResult Open(const std::string& command, const std::string& spec,
                         PtySetup setup = PtySetup::kConsole,
                         CommandLocale locale = CommandLocale::kInherited);
  ~ExecLine() override;

  // Once the line has closed, each look also reaps the command if it has
  // ended, so it does not stay a zombie until the line is destroyed.
  bool Closed() const override;
  // "command exited with status N" or "killed by signal N".
  std::string ClosedReason() const override;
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

// Waiting for a child program in the machine's idle wait, so that the
// system's interrupts and devices (the serial line, the run-time limit) are
// served while the child runs, with no polling: a machine device whose
// descriptor tells of the child's SIGCHLD (read through a signalfd while
// the signal is held back), and, for a child that writes into a pipe, the
// pipe's read end, whose text is handed on as it comes.
//
// A child that stops (Ctrl-Z, a stop signal) is continued: kvt offers no
// job control, and a child stopped for good would hold the system
// suspended with it. One stopped for touching the terminal from the
// background gets the terminal's foreground first.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <array>
#include <cstdint>

#include "host/dos/child_output.h"
#include "host/dos/child_text.h"
#include "host/machine/machine.h"

namespace kvt::host {

class ChildWait final : public Device {
 public:
  // Holds SIGCHLD back from here (the read-ahead threads of the lines hold
  // every signal back already), to be read from the descriptor; ok() is
  // false when the descriptor could not be made, and errno tells why.
  ChildWait();
  // Closes the descriptors and lets SIGCHLD through again when it was.
  ~ChildWait() override;
  ChildWait(const ChildWait&) = delete;
  ChildWait& operator=(const ChildWait&) = delete;

  bool ok() const { return signal_fd_ >= 0; }
  // The child to wait for (its pid, which names its group too) and the
  // terminal whose foreground it holds, or -1.
  void Watch(pid_t pid, int terminal_fd);
  // What the child writes into the pipe whose read end this is: the wait
  // owns the descriptor from now and reads it without blocking; the text
  // goes through text to output.
  void ReadOutput(int pipe_fd, ChildText& text, ChildOutput& output);

  // The child was reaped; its status is known.
  bool ended() const { return ended_; }
  // The exit status, or 128 plus the signal that ended it, in a byte.
  std::uint16_t status() const { return status_; }

  void Poll(Nanos now) override;
  void AddWaits(WaitSet& set) override;

 private:
  static constexpr std::size_t kReadSize = 4096;
  // Reads from the pipe at one poll, at most: a child that never stops
  // writing does not hold the machine in one poll.
  static constexpr int kReadsPerPoll = 16;
  // At the end, what is left in the pipe is read up to this many times
  // (something the child left running may write on).
  static constexpr int kReadsAtEnd = 256;

  void ReadPipe(int rounds);
  void ClosePipe();
  void DrainSignals();
  // Reaps the child when it has ended, continues it when it stopped.
  void LookAtChild();
  void Continue(int stop_signal);
  void Reap();

  int signal_fd_ = -1;
  bool was_blocked_ = false;  // SIGCHLD was held back before
  pid_t pid_ = -1;
  int terminal_fd_ = -1;
  int pipe_fd_ = -1;
  ChildText* text_ = nullptr;
  ChildOutput* output_ = nullptr;
  bool ended_ = false;
  std::uint16_t status_ = 0;
  std::array<std::uint8_t, kReadSize> read_{};
  std::array<std::uint8_t, ChildText::OutputSize(kReadSize)> converted_{};
};

// Serves the machine until the watched child has ended, the wait attached
// to it meanwhile (the caller attached it before the fork, to know it
// could); returns the child's status.
std::uint16_t WaitInMachine(Machine& machine, ChildWait& wait);

}  // namespace kvt::host

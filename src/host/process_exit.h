// What the process gives back however it ends: the ttys it holds in
// exclusive mode. A tty keeps that mode as long as any program has it open,
// so a peer still holding the device would shut out the next opener (the
// next kvt, or another terminal program) after kvt was ended by its
// run-time limit, a signal or a crash.
//
// The held descriptors are part of the state that signal handlers restore
// (with the saved terminal of the terminal session): a fixed table written
// only by the main flow and read by async-signal-safe code (ioctl(2)).
#pragma once

#include <signal.h>

#include <iterator>

namespace kvt::host {

// The signals that end the process and whose handlers give back what it
// holds: SIGINT, SIGTERM, SIGHUP, SIGQUIT and the crash signals.
inline constexpr int kExitSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                                       SIGBUS, SIGFPE,  SIGILL, SIGABRT};
inline constexpr int kExitSignalCount = static_cast<int>(std::size(kExitSignals));

// Remembers that this process holds the tty open on fd in exclusive mode.
// Returns false, remembering nothing, when the table is full.
bool HoldExclusiveUntilExit(int fd);
// Forgets fd; called before its exclusive mode is cleared and it is closed.
void ForgetExclusive(int fd);
// Clears exclusive mode (TIOCNXCL) on every tty still held by this process
// (not on those a forked child inherited). Async-signal-safe, so a signal
// handler, an exit hook or the run-time limit may call it; the table is left
// as it was.
void ReleaseExclusiveDevices();

// Lets the exit signals release the held devices before they end
// the process as they would have: the action they had before is put back
// and the signal taken again. For a run without a terminal session, whose
// handlers do this themselves while it is active. Idempotent.
void ReleaseExclusiveOnSignals();

// Takes the signal again, unblocked, with the default action put back: for
// a handler that has done its part and lets the signal end (or stop) the
// process as it would have. Async-signal-safe.
void RaiseWithDefaultAction(int signal_number);

}  // namespace kvt::host

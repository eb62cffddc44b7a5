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

namespace kvt::host {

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

// Lets SIGINT, SIGTERM, SIGHUP, SIGQUIT and the crash signals (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGABRT) release the held devices before they end
// the process as they would have: the action they had before is put back
// and the signal taken again. For a run without a terminal session, whose
// handlers do this themselves while it is active. Idempotent.
void ReleaseExclusiveOnSignals();

// Takes the signal again, unblocked, with the action it has now: for a
// handler that has done its part and lets the signal end (or stop) the
// process as it would have. Async-signal-safe.
void RaiseUnblocked(int signal_number);
// The same with the default action put back first.
void RaiseWithDefaultAction(int signal_number);

}  // namespace kvt::host

// What the process gives back however it ends: the ttys it holds in
// exclusive mode, and the terminal a child program holds. A tty keeps that
// mode as long as any program has it open, so a peer still holding the
// device would shut out the next opener (the next kvt, or another terminal
// program) after kvt was ended by its run-time limit, a signal or a crash.
// A child left running would keep the user's terminal as its foreground,
// and kvt could not set the terminal's mode back.
//
// The held descriptors and the child's group are part of the state that
// signal handlers restore (with the saved terminal of the terminal session):
// fixed records written only by the main flow and read by async-signal-safe
// code (ioctl(2), kill(2), tcsetpgrp(3)).
#pragma once

#include <signal.h>
#include <sys/types.h>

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

// The child program kvt is running (the DOS load-and-execute service), by
// its process group, which its leader's pid names, and the terminal whose
// foreground the group holds (-1 for none). Remembered from the fork until
// the child is reaped; only one child runs at a time.
void HoldChildUntilExit(pid_t group, int terminal_fd);
void ForgetChild();
// Ends the remembered child's group (hang-up and terminate, then kill when
// its leader is still there after a second), takes the terminal's
// foreground back for this process, and forgets the child. The leader is
// left unreaped for its runner. Returns false, doing nothing, when no child
// of this process is remembered. Async-signal-safe: the exit signals, the
// run-time limit and its watchdog call it before they give the terminal
// back, so that the terminal's mode can be set again from the foreground.
bool EndChildNow();
// Makes this process's group the foreground of the terminal again, from
// the background where kvt waited while a child held it (SIGTTOU is held
// back meanwhile). Async-signal-safe.
void TakeForeground(int terminal_fd);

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

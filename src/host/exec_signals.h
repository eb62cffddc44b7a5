// For a child between fork and exec: the signal dispositions and mask a
// shell would give a program it starts, not the ones kvt set for itself.
// Only async-signal-safe calls.
#pragma once

#include <signal.h>

namespace kvt::host {

inline void ResetSignalsForExec() {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    sigaction(signal_number, &default_action, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

}  // namespace kvt::host

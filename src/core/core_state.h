// State of the terminal core that is not an option: whether the session has
// ended, and the hooks that later parts of the system fill in.
#pragma once

namespace kvt {

struct System;

struct CoreState {
  // Set by Shutdown: the terminal loop returns and the process ends.
  bool shutdown_done = false;
  // Backlog file load and save, filled in by the backlog; nothing to do
  // while they are empty.
  void (*load_backlog)(System& sys) = nullptr;
  void (*save_backlog)(System& sys) = nullptr;
};

}  // namespace kvt

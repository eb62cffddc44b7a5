// State of the terminal core that is not an option: whether the session has
// ended.
#pragma once

namespace kvt {

struct CoreState {
  // Set by Shutdown: the terminal loop returns and the process ends.
  bool shutdown_done = false;
};

}  // namespace kvt

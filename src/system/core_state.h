// State of the terminal core that is not an option: whether the session has
// ended, and what its end has to tell the user once the screen is gone.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace kvt {

struct CoreState {
  static constexpr std::size_t kEndMessageSize = 256;

  // Set by Shutdown: the terminal loop returns and the process ends.
  bool shutdown_done = false;
  // Set by Shutdown when the backlog could not be saved: the notice it
  // showed, which the process repeats after the user's terminal is given
  // back, since the screen it stood on goes with it. UTF-8; empty when the
  // end went well.
  std::array<char, kEndMessageSize> end_message{};
  std::size_t end_message_size = 0;

  std::string_view EndMessage() const { return {end_message.data(), end_message_size}; }
};

}  // namespace kvt

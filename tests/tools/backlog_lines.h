// The backlog store as a test reads it: the held lines as texts, oldest
// first, and bytes fed to the store as the receive path feeds them.
#pragma once

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "system/system.h"
#include "tools/backlog.h"

namespace kvt::testing {

// Every held line from the oldest to the current one, each up to its 0 or
// its 80th byte.
inline std::vector<std::string> HeldLines(const BacklogState& b) {
  std::vector<std::string> lines;
  for (std::uint16_t line = b.oldest_line;; line = NextBacklogLine(line)) {
    lines.emplace_back(reinterpret_cast<const char*>(&b.store[line]),
                       static_cast<std::size_t>(BacklogLineLength(b, line)));
    if (line == b.current_line || lines.size() > static_cast<std::size_t>(kBacklogLines)) break;
  }
  return lines;
}

inline void StoreBytes(System& sys, std::string_view bytes) {
  for (const char c : bytes) BacklogStore(sys, static_cast<std::uint8_t>(c));
}

// A line of exactly 80 bytes that names its number, so each line of a
// wrapped ring can be told apart.
inline std::string NumberedFullLine(int number) {
  std::string line = "line " + std::to_string(number) + " ";
  line.resize(kBacklogLineSize, static_cast<char>('a' + number % 26));
  return line;
}

}  // namespace kvt::testing

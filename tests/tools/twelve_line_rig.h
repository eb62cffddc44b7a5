// Test rig of the twelve-line editor: the whole system of the transfer
// rig (a fake line that records what is sent, DOS on POSIX in a fresh
// working directory, the speaker counted, keys from the test), with the
// stored lines set and read as text and the editor reached the way a user
// reaches it, through the hot key.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/terminal_loop.h"
#include "transfer/transfer_rig.h"

namespace kvt::testing {

inline constexpr std::uint16_t kKeyF6 = 0x4000;
inline constexpr std::uint16_t kKeyF7 = 0x4100;
inline constexpr std::uint16_t kKeyF8 = 0x4200;
inline constexpr std::uint16_t kKeyF9 = 0x4300;
inline constexpr std::uint16_t kKeyF10 = 0x4400;
inline constexpr std::uint16_t kKeyTab = 0x0F09;

// Plain characters as keys, one each.
inline std::vector<std::uint16_t> Chars(std::string_view text) {
  std::vector<std::uint16_t> keys;
  for (char c : text) keys.push_back(static_cast<std::uint8_t>(c));
  return keys;
}

// Key lists joined, for case tables.
inline std::vector<std::uint16_t> Join(std::initializer_list<std::vector<std::uint16_t>> parts) {
  std::vector<std::uint16_t> keys;
  for (const auto& part : parts) keys.insert(keys.end(), part.begin(), part.end());
  return keys;
}

struct TwelveLineRig : TransferRig {
  // Stores the texts as lines 1, 2 and on; the other lines stay empty.
  void SetLines(const std::vector<std::string>& texts) {
    for (std::size_t i = 0; i < texts.size() && i < kSendLineCount; ++i) {
      auto& line = sys.editors.send_lines[i];
      line.fill(0);
      std::memcpy(line.data(), texts[i].data(), std::min(texts[i].size(), line.size() - 1));
    }
  }
  // The text of line n (1 to 12), up to its zero.
  std::string LineText(int n) const {
    const auto& line = sys.editors.send_lines[static_cast<std::size_t>(n - 1)];
    return std::string(reinterpret_cast<const char*>(line.data()),
                       strnlen(reinterpret_cast<const char*>(line.data()), line.size()));
  }
  // F9 and the keys, through the terminal loop until everything typed is
  // handled and everything sent has gone out. Returns what was sent.
  std::string Run(const std::vector<std::uint16_t>& keys, std::uint16_t opening = kKeyF9) {
    line.ClearRecord();
    Key(opening);
    for (std::uint16_t k : keys) Key(k);
    Settle();
    return line.SentText();
  }
};

}  // namespace kvt::testing

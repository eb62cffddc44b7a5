// The backlog store: a ring of 432 text lines of 80 bytes that keeps what
// the terminal showed from the line, with the offsets that say where the
// held lines run. A line shorter than 80 bytes ends with a 0; a full one
// has no terminator. The viewer keeps its mark here, because the store
// moves it when its slot is reused.
#pragma once

#include <array>
#include <cstdint>

namespace kvt {

inline constexpr int kBacklogLines = 432;
inline constexpr int kBacklogLineSize = 80;
inline constexpr std::uint16_t kBacklogStoreSize = kBacklogLines * kBacklogLineSize;  // 34,560

struct BacklogState {
  std::array<std::uint8_t, kBacklogStoreSize> store{};
  // Offsets into the store. The held lines run from oldest_line to
  // current_line, a slot at a time, wrapping from the end to the start;
  // current_line is the one being written and may be empty.
  std::uint16_t oldest_line = 0;
  std::uint16_t current_line = 0;
  std::uint16_t write_pos = 0;
  // A line the viewer's user marked; when its slot is reused it moves to
  // the oldest line still held.
  std::uint16_t backlog_mark = 0;
};

}  // namespace kvt

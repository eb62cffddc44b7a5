// State of the platform layer: the file slot table and its error flags, the
// shared current file name, the two seconds timers and the idle stopwatch.
#pragma once

#include <array>
#include <cstdint>

namespace kvt {

inline constexpr int kFileSlotCount = 11;
inline constexpr int kErrorFlagCount = 11;  // 0 is the summary flag, 1 to 10 the error indexes
inline constexpr int kFileNameBufferSize = 58;

struct CurrentFileName {
  std::uint8_t length = 12;
  std::array<std::uint8_t, kFileNameBufferSize> name{'A', 'U', 'T', 'O', 'E', 'X', 'E',
                                                     'C', '.', 'P', 'R', 'G', 0};
};

struct SecondsTimer {
  std::uint8_t last_seconds = 0;
  std::uint8_t counter = 0;
  std::uint8_t limit = 0;
  std::uint8_t expired = 0;
};

// The states of IdleStopwatch: set back to idle, it starts again at its
// next poll.
inline constexpr std::uint8_t kStopwatchIdle = 0;
inline constexpr std::uint8_t kStopwatchRunning = 1;
inline constexpr std::uint8_t kStopwatchExpired = 2;

struct IdleStopwatch {
  std::uint8_t state = kStopwatchIdle;
  std::uint8_t last_hundredths = 0;
  std::uint16_t elapsed = 0;
  std::uint16_t limit = 35;
};

struct PlatformState {
  std::array<std::uint16_t, kFileSlotCount> file_slots{};
  std::array<std::uint8_t, kErrorFlagCount> file_error_flags{};
  CurrentFileName current_file_name;
  SecondsTimer seconds_timer_a;  // transfers and the text uploader
  SecondsTimer seconds_timer_b;  // the script's wait and time commands
  IdleStopwatch idle_stopwatch;
  // The find record of the last FindFirst, which FindNext continues in.
  std::uint8_t* find_record = nullptr;
};

}  // namespace kvt

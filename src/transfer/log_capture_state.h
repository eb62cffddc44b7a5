// State of the capture of received data: the write-behind buffers of the
// log file (slot 1) and the script's download file (slot 2), and the name
// of the active log file.
#pragma once

#include <array>
#include <cstdint>

namespace kvt {

// Bytes held per capture file before they go to DOS in one write. Large
// enough that a flood costs one write per several thousand bytes, small
// enough that little waits in memory while the line is busy.
inline constexpr std::uint16_t kCaptureBufferSize = 16384;
inline constexpr int kLogNameSize = 59;  // 58 characters and the terminating zero

struct CaptureBuffer {
  std::array<std::uint8_t, kCaptureBufferSize> bytes{};
  std::uint16_t count = 0;
  // The DOS handle of the file the bytes are for, 0 until a file claims
  // them: they never reach a file the slot opened later.
  std::uint16_t handle = 0;
};

struct LogCaptureState {
  CaptureBuffer log;       // slot 1
  CaptureBuffer download;  // slot 2
  std::array<std::uint8_t, kLogNameSize> log_name{};
};

}  // namespace kvt

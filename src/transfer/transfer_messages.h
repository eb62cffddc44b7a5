// Texts and timings the text upload and the log file command share.
#pragma once

#include <cstdint>

namespace kvt {

inline constexpr const char* kFileNameTitle = " Please input the file name";
inline constexpr std::uint8_t kDiscontinued[] = "\x1b[35mDiscontinued";
inline constexpr std::uint8_t kFileError[] = "\r\n\x1b[41m Error in operation of file\r\n";
// Clock ticks a message stays on the screen before its window closes.
inline constexpr int kMessageTicks = 20;

}  // namespace kvt

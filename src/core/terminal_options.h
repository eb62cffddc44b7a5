// Options of the terminal that other subsystems read: set from the settings
// file, the menus and the script. The terminal core adds the rest of its
// options here.
#pragma once

#include <cstdint>

namespace kvt {

struct TerminalOptions {
  std::uint8_t lf_after_sent_cr = 0;  // a sent CR is followed by LF
  std::uint8_t high_speed_send = 0;   // the text uploader sends without pausing
};

}  // namespace kvt

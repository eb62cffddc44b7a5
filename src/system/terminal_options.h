// Options and state of the terminal loop that other subsystems read: set
// from the settings file, the menus and the script.
#pragma once

#include <cstdint>

namespace kvt {

// The bits of log_open.
inline constexpr std::uint8_t kLogFileOpen = 0x01;       // the log file in slot 1
inline constexpr std::uint8_t kDownloadFileOpen = 0x02;  // the script's download file in slot 2

// The bytes a key typed into the terminal goes out with. kDos: the
// system's own key codes (Up is 0Bh, Home Ctrl-Z). kVt: the cursor keys,
// Home, End, Insert, Delete, Shift-Tab and Alt with a letter as a Linux
// terminal sends them, so a shell or a device's console on the line edits
// with them. Dialogs, menus, editors and the script always read the
// system's codes.
enum class KeyCodes : std::uint8_t { kDos, kVt };

struct TerminalOptions {
  std::uint8_t key_send_off = 0;          // typed keys are not sent on the line
  std::uint8_t local_echo = 0;            // typed keys are also shown
  std::uint8_t kanji_bs_double = 0;       // a BS over a double-byte character is sent twice
  std::uint8_t lf_after_received_cr = 0;  // a received CR is followed by a generated LF
  std::uint8_t lf_after_sent_cr = 0;      // a sent CR is followed by LF
  std::uint8_t high_speed_send = 0;       // the text uploader sends without pausing
  std::uint8_t log_open = 0;              // kLogFileOpen, kDownloadFileOpen
  std::uint8_t download_paused = 0;       // the file in slot 2 receives nothing for now
  std::uint8_t program_running = 0;
  std::uint8_t chain_requested = 0;
  std::uint8_t received_display_off = 0;  // while a program runs, received data is not shown
  std::uint8_t last_key = 0;
  std::uint8_t last_key_new = 0;
  std::uint8_t last_received = 0;
  std::int16_t drain_polls = 0;
  KeyCodes key_codes = KeyCodes::kDos;  // set from the command line
};

}  // namespace kvt

// The start-up settings of the state record: what the settings file "KVTI"
// chooses (port, file-name patterns, shell, DOS menu lines, colours and a
// few options). Text fields are zero-terminated byte strings in fixed
// buffers.
#pragma once

#include <array>
#include <cstdint>

namespace kvt {

inline constexpr int kPatternSize = 20;
inline constexpr int kShellPathSize = 33;
inline constexpr int kDosMenuItems = 5;
inline constexpr int kDosMenuItemSize = 40;
// An entry holds what its in-place edit allows, 40 characters, and its end.
inline constexpr int kDosMenuEntrySize = kDosMenuItemSize + 1;

template <std::size_t N>
constexpr std::array<std::uint8_t, N> FixedText(const char* text) {
  std::array<std::uint8_t, N> out{};
  for (std::size_t i = 0; i + 1 < N && text[i] != '\0'; ++i)
    out[i] = static_cast<std::uint8_t>(text[i]);
  return out;
}

struct StartupSettings {
  std::uint8_t com_port = 1;       // 1 COM1; 2 or 3 COM2
  std::uint8_t startup_phase = 0;  // 0 program, 1 "ED12", 2 "KVTI"
  std::array<std::uint8_t, kPatternSize> program_pattern = FixedText<kPatternSize>("*");
  std::array<std::uint8_t, kPatternSize> upload_pattern = FixedText<kPatternSize>("*.*");
  std::array<std::uint8_t, kPatternSize> binary_pattern = FixedText<kPatternSize>("*.*");
  std::array<std::uint8_t, kShellPathSize> shell_path =
      FixedText<kShellPathSize>("C:\\COMMAND.COM");
  std::array<std::array<std::uint8_t, kDosMenuEntrySize>, kDosMenuItems> dos_menu_items = {
      FixedText<kDosMenuEntrySize>("MS-DOS")};
  std::uint8_t startup_colour = '7';
  std::uint8_t start_in_line_editor = 0;
  std::uint8_t backlog_file_kept = 0;
  std::uint8_t beep_off = 0;
  std::uint8_t bright_background = 0;
};

}  // namespace kvt

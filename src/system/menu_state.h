// State of the main menu and the hot keys: the choice being run, the item
// the highlight stands on (kept between openings, so the menu opens on the
// item used last), whether the menu is on the screen, and the optional
// menu password a script sets.
#pragma once

#include <array>
#include <cstdint>

#include "widgets/dialog_state.h"

namespace kvt {

inline constexpr int kMenuPasswordSize = 32;

struct MenuState {
  std::uint8_t menu_choice = 0;       // the action letter (or code) to run
  std::uint8_t menu_by_position = 0;  // 1: CR chose the highlighted item
  std::uint8_t menu_selection = 1;    // highlighted item, 1 to 21
  std::uint8_t menu_previous = 1;     // the item before the last move
  std::uint8_t menu_keep_open = 0;    // 1: the menu stands and is used again undrawn
  std::uint8_t menu_shown = 0;        // 1: the screen under the menu is saved
  // Length byte and text; a length of 0 means no password.
  std::uint8_t menu_password_length = 0;
  std::array<std::uint8_t, kMenuPasswordSize> menu_password{};
  // The terminal screen under the menu, kept while an action that saves
  // the screen for itself runs over the menu.
  ScreenSave under_menu;
};

}  // namespace kvt

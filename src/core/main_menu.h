// The main menu: a two-column list of the terminal's actions in 22
// positions, chosen by letter or by moving the highlight and pressing CR.
// Rows and columns count from 1.
#pragma once

#include <cstdint>

namespace kvt {

struct System;

inline constexpr std::uint8_t kMenuItems = 22;

// Draws the menu over the saved screen (unless menu_keep_open: it is on the
// screen already) and reads keys until a choice: sets menu_choice (a letter
// or ESC), menu_by_position (1 when CR chose the highlighted item) and
// menu_selection. The screen under it stays saved for the action.
void MainMenu(System& sys);

// The action letter of a menu position; 0 for the blank positions.
std::uint8_t MenuPositionLetter(std::uint8_t item);

}  // namespace kvt

// The four stackable sub-windows, identified by the bits 1, 2, 4 and 8. A
// window is a viewport onto the one screen: it keeps its rectangle, the
// cursor and the attribute last used in it, and closing it leaves the cells
// as they are. When the last one closes the terminal window is active again.
#pragma once

#include <cstdint>

namespace kvt {

struct System;

inline constexpr std::uint8_t kAllWindows = 15;

// 0 opened; 1 an open window shares a bit with the number (also when it is
// open already); 2 the number is not 1, 2, 4 or 8, and every window is
// forgotten (the active window stays as it was).
int OpenWindow(System& sys, std::uint8_t window, int top, int bottom, int left, int right,
               bool clear);
// 0 switched; 1 not open or already current; 2 the current window was not a
// valid one, and every window is forgotten.
int SelectWindow(System& sys, std::uint8_t window);

struct CloseResult {
  int result = 0;            // 0 closed, 1 not open, 2 no other window could be selected
  std::uint8_t current = 0;  // the window current afterwards, 0 when none
};
// window is 1, 2, 4, 8, or kAllWindows to close them all.
CloseResult CloseWindow(System& sys, std::uint8_t window);

}  // namespace kvt

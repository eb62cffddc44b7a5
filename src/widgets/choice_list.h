// The choice list: numbered items in a window with a highlight bar, ended by
// a typed key, by CR on the highlighted item or by ESC. It reads the window
// record and leaves its results in sys.dialog.results.
//
// To run one: set the window (SetWindow), the items and the list fields of
// sys.dialog.window (SetChoiceItems), ResetChoice, ChoiceList, then
// ChoiceAnswer.
#pragma once

#include <cstdint>

#include "platform/control_codes.h"

namespace kvt {

struct System;

// Typed keys of a list with no_wrap set when the bar would leave it.
inline constexpr std::uint8_t kListLeftTop = 0xAE;
inline constexpr std::uint8_t kListLeftBottom = 0xAD;

// The list fields of the window record: count items stride bytes apart,
// the first offset rows below the first inner row, every one choosable,
// the bar on current.
struct ChoiceItems {
  const char* items;
  std::uint8_t stride;
  std::uint8_t count;
  std::uint8_t current = 1;
  std::uint8_t offset = 0;
  std::uint8_t no_wrap = 0;
};
void SetChoiceItems(System& sys, const ChoiceItems& list);

// Sets highlighted, typed_key, chosen_by_enter, moved and frame_drawn to 0.
void ResetChoice(System& sys);

// Draws the window and its items (unless frame_drawn) and runs the list:
// Up and Down move the bar (wrapping, or ending with AEh or ADh under
// no_wrap); PgUp and PgDn jump to the first and last item; CR chooses the
// highlighted item; any other key ends the list as the typed key (F1 as 1Ch,
// another function key as its letter, with by_hot_key set). Returns 1Bh when ESC ended the list
// (typed_key is then 1Bh too), otherwise 0 with the results set.
std::uint8_t ChoiceList(System& sys);

// The answer of the last list: "0" + highlighted when CR ended it, else the
// typed key.
std::uint8_t ChoiceAnswer(const System& sys);

}  // namespace kvt

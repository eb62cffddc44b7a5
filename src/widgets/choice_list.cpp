/*
 * Runs a list of items in the dialog window and reports how the user left it. The caller resets
 * the results and sets the items, then ChoiceList draws the window once and alternates between
 * moving the highlight and taking a key. The window record holds the item wanted next, while the
 * results hold the item last highlighted, from which the cursor keys step. ChoiceAnswer then turns
 * the results into one character.
 */
#include "widgets/choice_list.h"

#include "console/keyboard.h"
#include "console/screen.h"
#include "console/wait_key.h"
#include "platform/control_codes.h"
#include "system/system.h"
#include "widgets/dialog_window.h"

namespace kvt {

namespace {

// Bounds the reading as well as the width: a text without an end mark stops after 80 bytes.
constexpr int kMaxTextCells = 80;

// A header or an item as plain cells: no control codes, no wrap. It ends at
// its zero byte or at a line end (the settings display text carries CR LF).
void PutText(System& sys, const char* text) {
  for (int i = 0; i < kMaxTextCells; ++i) {
    const auto b = static_cast<std::uint8_t>(text[i]);
    if (b == 0 || b == '\r') return;
    PutRaw(sys, b);
  }
}

void DrawItems(System& sys) {
  const WindowRecord& w = sys.dialog.window;
  DrawWindow(sys);
  SetColourNumber(sys, w.body_colour, 1);
  if (w.header != nullptr) {
    SetCursorFrom1(sys, w.top + 1, w.left + 1);
    PutText(sys, w.header);
  }
  if (w.items == nullptr) return;
  for (int i = 1; i <= w.item_count; ++i) {
    SetCursorFrom1(sys, w.top + 1 + w.item_offset + (i - 1), w.left + 1);
    // Items lie at fixed distances: with a stride of 20, item 3 starts at byte 40.
    PutText(sys, w.items + static_cast<std::ptrdiff_t>(i - 1) * w.item_stride);
  }
}

void DrawHighlight(System& sys) {
  WindowRecord& w = sys.dialog.window;
  // The inner area, counted from 0.
  const int top = w.top, left = w.left, bottom = w.bottom - 2, right = w.right - 2;
  // Resetting the whole inner area removes the old bar without tracking where it was. Only
  // attributes are filled, as the item texts are not drawn again between keys.
  FillRect(sys, top, bottom, left, right, FillMode::kAttributes, kNormalAttribute);
  if (w.current_item >= 1 && w.current_item <= w.item_count) {
    // Rows count from 0 here and from 1 in DrawItems: with top 5 and offset 1, item 3 is row 8
    // here and row 9 there.
    const int row = w.top + w.item_offset + (w.current_item - 1);
    FillRect(sys, row, row, left, right, FillMode::kAttributes,
             ColourAttribute(sys, kHighlightColourCode));
    // Must be set before the next key is taken, as TakeKey steps from it. A current item outside
    // the list shows no bar and leaves the old value.
    sys.dialog.results.highlighted = w.current_item;
  }
}

// One key of the list. Returns true when the list ends.
bool TakeKey(System& sys, std::uint8_t key) {
  WindowRecord& w = sys.dialog.window;
  ChoiceResults& r = sys.dialog.results;
  const auto end_with = [&r](std::uint8_t typed) {
    r.typed_key = typed;
    return true;
  };
  // These two describe the latest key only; typed_key and chosen_by_enter stay until ResetChoice.
  r.moved = 0;
  r.by_hot_key = 0;
  switch (key) {
    case kCursorUp:
      if (r.highlighted > w.first_item) {
        w.current_item = static_cast<std::uint8_t>(r.highlighted - 1);
      } else if (w.no_wrap) {
        return end_with(kListLeftTop);
      } else {
        // In a list of 5, cursor up on item 1 goes to item 5; with no_wrap set it ends the list
        // instead, so the caller can move on.
        w.current_item = w.last_item;
      }
      r.moved = 1;
      return false;
    case kCursorDown:
      if (r.highlighted < w.last_item) {
        w.current_item = static_cast<std::uint8_t>(r.highlighted + 1);
      } else if (w.no_wrap) {
        return end_with(kListLeftBottom);
      } else {
        w.current_item = w.first_item;
      }
      r.moved = 1;
      return false;
    case kCr:
      r.chosen_by_enter = 1;
      return true;
    case kEsc:
      return end_with(kEsc);
    case kHotKeyPrefix: {
      // F1 leaves nothing behind the prefix; the other function keys and the
      // page keys leave their second byte, ready at once.
      const std::uint8_t next = ReadKey(sys);
      if (next == kPageUpLetter) {
        w.current_item = w.first_item;
      } else if (next == kPageDownLetter) {
        w.current_item = w.last_item;
      } else {
        r.by_hot_key = 1;
        // A zero second byte is reported as the prefix itself, so typed_key still tells that a key
        // ended the list.
        return end_with(next == 0 ? kHotKeyPrefix : next);
      }
      r.moved = 1;
      return false;
    }
    default:
      // Any other key ends the list too; its meaning is left to the caller.
      return end_with(key);
  }
}

}  // namespace

void SetChoiceItems(System& sys, const ChoiceItems& list) {
  WindowRecord& w = sys.dialog.window;
  // Only the pointer is kept here, so the item texts must stay valid until the list is drawn.
  w.items = list.items;
  w.item_stride = list.stride;
  w.item_count = list.count;
  w.item_offset = list.offset;
  w.first_item = 1;
  w.last_item = list.count;
  w.current_item = list.current;
  w.no_wrap = list.no_wrap;
}

// Needed before a new list: ChoiceList draws only while frame_drawn is 0, and an earlier Enter
// would otherwise still count as the choice.
void ResetChoice(System& sys) {
  sys.dialog.results = ChoiceResults{};
  sys.dialog.window.frame_drawn = 0;
}

std::uint8_t ChoiceList(System& sys) {
  if (!sys.dialog.window.frame_drawn) DrawItems(sys);
  for (;;) {
    DrawHighlight(sys);
    if (TakeKey(sys, WaitKey(sys))) break;
  }
  // Returns 0 for Enter and for every other ending key; ChoiceAnswer tells them apart.
  return sys.dialog.results.typed_key == kEsc && !sys.dialog.results.chosen_by_enter ? kEsc : 0;
}

std::uint8_t ChoiceAnswer(const System& sys) {
  const ChoiceResults& r = sys.dialog.results;
  // Item 3 gives '3'. Digits reach only to item 9; item 10 gives ':', the character after '9'.
  if (r.chosen_by_enter) return static_cast<std::uint8_t>('0' + r.highlighted);
  return r.typed_key;
}

}  // namespace kvt

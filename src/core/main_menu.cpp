/*
 * Draws the main menu and turns keys into a choice left in the menu state, without running
 * anything itself. The caller reads menu_choice, or the letter of menu_selection when
 * menu_by_position is 1. The highlight position stays in menu_selection between calls, so the menu
 * reopens on the item last highlighted.
 */
#include "core/main_menu.h"

#include "console/beep.h"
#include "console/screen.h"
#include "platform/control_codes.h"
#include "system/system.h"
#include "widgets/dialogs.h"

namespace kvt {

namespace {

// 27 characters and a zero; the last item takes its zero from the end of the literal. An item's
// text is found by multiplying, so each must keep this exact length.
constexpr std::uint8_t kItemStride = 28;
// Odd numbers in the left column, even numbers in the right; 20 and 22 are
// blank.
constexpr char kItems[] =
    "End of KVT900ZX       = [Z]\0"
    "12 Line editor        = [K]\0"
    "Text uploading        = [A]\0"
    "Binary download       = [L]\0"
    "Log file making       = [B]\0"
    "Binary uploading      = [M]\0"
    "Start of program      = [C]\0"
    "DOS                   = [N]\0"
    "End of program        = [D]\0"
    "Line editor           = [O]\0"
    "line is cut           = [E]\0"
    "Backlog               = [P]\0"
    "RS-232C Setting       = [F]\0"
    "Send Break signal     = [Q]\0"
    "File operation error  = [G]\0"
    "Kanji deleted BS set  = [R]\0"
    "CR+LF                 = [H]\0"
    "Help                  = [S]\0"
    "Key input send select = [I]\0"
    "                           \0"
    "local echoback select = [J]\0"
    "                           ";
static_assert(sizeof(kItems) == std::size_t{kItemStride} * kMenuItems);

constexpr std::uint8_t kPositionLetters[kMenuItems + 1] = {0,   'Z', 'K', 'A', 'L', 'B', 'M', 'C',
                                                           'N', 'D', 'O', 'E', 'P', 'F', 'Q', 'G',
                                                           'R', 'H', 'S', 'I', 0,   'J', 0};

constexpr WindowShape kMenuShape{1, 1, 13, 80};
constexpr const char* kTitle = "  KVT900ZX Ver.R1.02b  main menu";
constexpr std::uint8_t kFrameColour = 52;  // black on cyan
constexpr std::uint8_t kItemColour = 70;   // bright white

// Screen row and first column of an item, counted from 1.
int ItemRow(int item) {
  // Items 1 and 2 give row 2, items 21 and 22 row 12.
  return (item + 1) / 2 + 1;
}
int ItemColumn(int item) {
  return item % 2 == 1 ? 2 : 42;
}

// Changes attributes only, so the text stays. Item 4 covers row 2, columns 41 to 78, counted from
// 0; ClearHighlight must span the same columns.
void Highlight(System& sys, int item) {
  const int row = ItemRow(item) - 1;
  const int left = ItemColumn(item) - 1;
  FillRect(sys, row, row, left, left + 37, FillMode::kAttributes,
           ColourAttribute(sys, kHighlightColourCode));
}

void ClearHighlight(System& sys) {
  const std::uint8_t normal = ColourAttribute(sys, kNormalColourCode);
  FillRect(sys, 1, 11, 1, 38, FillMode::kAttributes, normal);
  FillRect(sys, 1, 11, 41, 78, FillMode::kAttributes, normal);
}

void Draw(System& sys) {
  SaveScreen(sys);
  SetWindow(sys, kMenuShape, kFrameColour, kTitle);
  DrawWindow(sys);
  HideCursor(sys);
  // Colours the gap between the columns while the window's attribute is still current;
  // SetColourNumber replaces it next.
  FillRect(sys, 1, 11, 39, 40, FillMode::kAttributes, sys.console.current_attribute);
  SetColourNumber(sys, kItemColour, 1);
  for (int item = 1; item <= kMenuItems; ++item) {
    SetCursorFrom1(sys, ItemRow(item), ItemColumn(item));
    const char* text = kItems + static_cast<std::ptrdiff_t>(item - 1) * kItemStride;
    for (int i = 0; text[i] != '\0'; ++i) PutRaw(sys, static_cast<std::uint8_t>(text[i]));
  }
  Highlight(sys, sys.menu.menu_selection);
}

// Where a move key takes the highlight from the item.
int Moved(std::uint8_t key, int item) {
  switch (key) {
    case kCursorRight:
    case kCursorLeft:
      return item % 2 == 1 ? item + 1 : item - 1;
    // Up and down run through one ring: down the left column from 1 to 21, on to 2, down the right
    // column to 18 and back to 1. The jumps at 18 and 21 step round the blank items.
    case kCursorUp:
      return item == 1 ? 18 : item == 2 ? 21 : item - 2;
    default:  // kCursorDown
      return item == 21 ? 2 : item == 18 ? 1 : item + 2;
  }
}

bool IsChoiceLetter(std::uint8_t c) {
  return c == 'Z' || (c >= 'A' && c <= 'S');
}

}  // namespace

std::uint8_t MenuPositionLetter(std::uint8_t item) {
  return item <= kMenuItems ? kPositionLetters[item] : 0;
}

void MainMenu(System& sys) {
  MenuState& m = sys.menu;
  // A selection of 0, one beyond the last item or a blank one such as 20 falls back to item 1.
  if (m.menu_selection < 1 || m.menu_selection > kMenuItems ||
      MenuPositionLetter(m.menu_selection) == 0) {
    m.menu_selection = 1;
  }
  // With menu_keep_open set the menu is still on the screen; drawing it again would save the menu
  // over the saved terminal screen.
  if (m.menu_keep_open == 0) Draw(sys);
  // Cleared so that a letter or ESC is not overridden by the highlighted item; only Enter sets it
  // again.
  m.menu_by_position = 0;
  for (;;) {
    std::uint8_t key = WaitKey(sys);
    if (key == kCursorUp || key == kCursorDown || key == kCursorLeft || key == kCursorRight) {
      const int to = Moved(key, m.menu_selection);
      // The blank items 20 and 22 are refused: right from 19 beeps and leaves the highlight where
      // it is.
      if (to < 1 || to > kMenuItems || (to >= 19 && to % 2 == 0)) {
        Beep(sys);
        continue;
      }
      m.menu_previous = m.menu_selection;
      m.menu_selection = static_cast<std::uint8_t>(to);
      ClearHighlight(sys);
      Highlight(sys, to);
      continue;
    }
    if (key == kCr) {
      m.menu_by_position = 1;
      m.menu_choice = MenuPositionLetter(m.menu_selection);
      break;
    }
    if (key == kEsc) {
      m.menu_choice = kEsc;
      break;
    }
    if (key >= 'a' && key <= 'z') key = static_cast<std::uint8_t>(key - 'a' + 'A');
    if (IsChoiceLetter(key)) {
      m.menu_choice = key;
      break;
    }
    Beep(sys);
  }
  // The request holds for one call, so the next menu is drawn afresh unless the caller sets it
  // again.
  m.menu_keep_open = 0;
}

}  // namespace kvt

// Questions answered with "1" or "2": the yes/no question of the option
// prompts and the two-item choices of the dialogs. Answers are the digit
// typed, or the digit of the item highlighted when CR is pressed, or ESC.
#pragma once

#include <cstdint>

#include "widgets/dialog_window.h"

namespace kvt {

struct System;

// Two 12-byte item slots, each zero-terminated.
inline constexpr std::uint8_t kQuestionItemStride = 12;
inline constexpr char kYesNoItems[] =
    "Yes = 1    \0"
    "No  = 2    ";

// Where a question is drawn.
struct QuestionWindow {
  WindowShape shape;
  std::uint8_t frame_colour;
};
inline constexpr QuestionWindow kFirstQuestion{kQuestionShape, kQuestionFrameColour};
// The second question of a two-step choice: black on cyan.
inline constexpr QuestionWindow kSecondQuestion{kSecondQuestionShape, 52};

enum class QuestionMode : std::uint8_t {
  // The frame colour of the window, the yes/no items, and the screen saved.
  kFull,
  // The frame colour of the window and the items the caller put in the
  // window record (items and item_stride); the caller saved the screen.
  kItemsGiven,
  // Neither the colour nor the items set again, the screen not saved: the
  // window is drawn once more over itself and the list runs again.
  kAgain,
};

// One run of the general question: the window drawn whole with the title,
// items 1 and 2, the bar on item 1. Returns ESC (1Bh) or ChoiceAnswer, which
// may be any key; the screen is left as the question drew it.
std::uint8_t AskQuestion(System& sys, QuestionMode mode, const char* title,
                         const QuestionWindow& where = kFirstQuestion);

// The yes/no question: saves the screen, asks, and asks again with a beep
// until the answer is "1", "2" or ESC, which it returns. The caller restores
// the screen, also before asking a second question this way: there is one
// save, and a second AskYesNo would save the first question's window.
std::uint8_t AskYesNo(System& sys, const char* question);

// A two-item question inside a dialog that saved the screen itself: items
// (two slots of item_stride 12, such as kYesNoItems) in the given window,
// asked again with a beep until the answer is "1", "2" or ESC.
std::uint8_t AskTwoWay(System& sys, const char* title, const char* items,
                       const QuestionWindow& where = kFirstQuestion);

}  // namespace kvt

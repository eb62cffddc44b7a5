/*
 * Asks a question with two numbered answers by filling the shared window record in sys.dialog and
 * running ChoiceList on it. Both entry points make one first run, whose mode decides what is set
 * up, then pass the answer to a loop that beeps and reruns in kAgain mode until 1, 2 or ESC comes
 * back.
 */
#include "widgets/yes_no.h"

#include "console/beep.h"
#include "system/system.h"
#include "widgets/choice_list.h"
#include "widgets/screen_save.h"

namespace kvt {

namespace {

bool Settled(std::uint8_t answer) {
  return answer == '1' || answer == '2' || answer == kEsc;
}

std::uint8_t AskUntilSettled(System& sys, std::uint8_t answer, const char* title,
                             const QuestionWindow& where) {
  // A first answer of '1' skips the loop without a beep; 'x' and then '2' costs one beep and one
  // more run.
  while (!Settled(answer)) {
    Beep(sys);
    answer = AskQuestion(sys, QuestionMode::kAgain, title, where);
  }
  return answer;
}

}  // namespace

std::uint8_t AskQuestion(System& sys, QuestionMode mode, const char* title,
                         const QuestionWindow& where) {
  WindowRecord& w = sys.dialog.window;
  if (mode != QuestionMode::kAgain) w.frame_colour = where.frame_colour;
  if (mode == QuestionMode::kFull) {
    w.items = kYesNoItems;
    w.item_stride = kQuestionItemStride;
    SaveScreen(sys);
  }
  ResetChoice(sys);
  // Written again on each run, kAgain too; colour and items are what a rerun takes over from the
  // run before.
  w.top = where.shape.top;
  w.left = where.shape.left;
  w.bottom = where.shape.bottom;
  w.right = where.shape.right;
  w.title = title;
  w.header = nullptr;
  w.item_count = 2;
  w.item_offset = 0;
  w.first_item = 1;
  w.last_item = 2;
  w.current_item = 1;
  w.no_wrap = 0;
  w.body_colour = kWindowBodyColour;
  if (ChoiceList(sys) == kEsc) return kEsc;
  return ChoiceAnswer(sys);
}

std::uint8_t AskYesNo(System& sys, const char* question) {
  const std::uint8_t answer = AskQuestion(sys, QuestionMode::kFull, question);
  return AskUntilSettled(sys, answer, question, kFirstQuestion);
}

std::uint8_t AskTwoWay(System& sys, const char* title, const char* items,
                       const QuestionWindow& where) {
  WindowRecord& w = sys.dialog.window;
  w.items = items;
  w.item_stride = kQuestionItemStride;
  const std::uint8_t answer = AskQuestion(sys, QuestionMode::kItemsGiven, title, where);
  return AskUntilSettled(sys, answer, title, where);
}

}  // namespace kvt

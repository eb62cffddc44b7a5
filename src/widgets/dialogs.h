// The dialog toolkit in one include, for the menus and every other caller.
//
//   screen_save.h    SaveScreen / RestoreScreen: one save, no nesting.
//   dialog_window.h  the window record's shapes and colours, DrawWindow,
//                    MessageWindow, SetWindow.
//   choice_list.h    ChoiceList with ResetChoice and ChoiceAnswer.
//   yes_no.h         AskYesNo, AskTwoWay and the general AskQuestion.
//   wait_key.h       WaitKey / WaitForKey: key waits that let the machine
//                    sleep.
//
// An option prompt:
//   const std::uint8_t answer = AskYesNo(sys, " Does the local echo back?");
//   if (answer == '1') ... else if (answer == '2') ...   // ESC: no change
//   RestoreScreen(sys);
// Two questions in a row restore in between (AskYesNo saves the screen),
// or the second is asked with AskTwoWay, which leaves the save alone.
//
// A screen that waits for ESC:
//   SaveScreen(sys);
//   SetWindow(sys, kFullScreenShape, 52, " ESC = END", 60);
//   MessageWindow(sys);
//   SetCursorFrom1(sys, 2, 2); PrintString(sys, text); ...
//   WaitForKey(sys, kEsc);
//   RestoreScreen(sys);
#pragma once

#include "console/wait_key.h"
#include "widgets/choice_list.h"
#include "widgets/dialog_window.h"
#include "widgets/screen_save.h"
#include "widgets/yes_no.h"

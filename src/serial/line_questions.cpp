/*
 * Puts each line action behind a question: an answer other than '1' skips the work, and
 * RestoreScreen runs on either path.
 */
#include "serial/line_questions.h"

#include <cstdint>

#include "console/terminal_output.h"
#include "serial/transmit.h"
#include "system/system.h"
#include "widgets/dialog_window.h"
#include "widgets/screen_save.h"
#include "widgets/yes_no.h"

namespace kvt {

namespace {

constexpr std::uint8_t kCutFrameColour = 62;  // black on yellow

}  // namespace

void AskLineCut(System& sys) {
  if (AskYesNo(sys, " RS-232C line cut?") == '1') {
    SetWindow(sys, kMessageShape, kCutFrameColour, " RS-232C line is cut");
    MessageWindow(sys);
    PrintString(sys, reinterpret_cast<const std::uint8_t*>("\x1b[32mRS-232C line cut"));
    // Comes after the window and the text because CutLine returns only once its 20-tick wait is
    // over.
    CutLine(sys);
  }
  RestoreScreen(sys);
}

void AskBreak(System& sys) {
  if (AskYesNo(sys, " Is the break signal transmitted?") == '1') SendBreak(sys);
  RestoreScreen(sys);
}

}  // namespace kvt

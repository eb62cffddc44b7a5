/*
 * Runs the log file dialog between a saved and a restored screen, and turns the prompt's answer
 * into a capture opened or closed. The log_open bit decides whether a log counts as active, while
 * log_name only supplies the text shown for it. That name is therefore displayed only after the
 * bit has been tested.
 */
#include "transfer/log_file_command.h"

#include "console/screen.h"
#include "console/terminal_output.h"
#include "platform/timers.h"
#include "system/system.h"
#include "tools/file_name_prompt.h"
#include "transfer/log_capture.h"
#include "transfer/transfer_messages.h"
#include "widgets/dialogs.h"

namespace kvt {

namespace {

const std::uint8_t kLogFileLabel[] = "Log file: ";
const std::uint8_t kDownloadEnd[] = "\x1b[32mDownload end ";
constexpr std::uint8_t kNameColour = 62;  // black on yellow

bool LogActive(const System& sys) {
  return (sys.terminal.log_open & kLogFileOpen) != 0;
}

// The active log's name on the window's bottom row; the cursor back on the
// input position in the body colour.
void ShowLogName(System& sys) {
  SetCursorFrom1(sys, kMessageShape.bottom, kMessageShape.left);
  SetColourNumber(sys, kNameColour, 1);
  PrintString(sys, kLogFileLabel);
  PrintString(sys, sys.log_capture.log_name.data());
  SetColourNumber(sys, kWindowBodyColour, 1);
  SetCursorFrom1(sys, kMessageShape.top + 1, kMessageShape.left + 1);
}

void RememberLogName(System& sys) {
  const CurrentFileName& current = sys.platform.current_file_name;
  std::array<std::uint8_t, kLogNameSize>& name = sys.log_capture.log_name;
  int n = 0;
  // Stops at the length byte, at 58 characters or at a zero, whichever comes first, leaving room
  // for the terminator.
  while (n < current.length && n < kLogNameSize - 1 && current.name[n] != 0) {
    name[n] = current.name[n];
    ++n;
  }
  name[n] = 0;
}

}  // namespace

void LogFileCommand(System& sys) {
  SaveScreen(sys);
  SetWindow(sys, kMessageShape, kQuestionFrameColour, kFileNameTitle);
  MessageWindow(sys);
  if (LogActive(sys)) ShowLogName(sys);
  if (PromptFileName(sys, FileNameKind::kPlain) == 0) {
    // The message is picked before the close, because CloseCapture clears the bit LogActive reads.
    PrintString(sys, LogActive(sys) ? kDownloadEnd : kDiscontinued);
    CloseCapture(sys, CaptureFile::kLog);
    WaitTicks(sys, kMessageTicks);
  } else if (OpenCapture(sys, CaptureFile::kLog, sys.platform.current_file_name.name.data(),
                         CaptureOpen::kAppend) == 0) {
    // Recorded only on success. OpenCapture has closed the previous log by then, so after a
    // failure the old name stays stored but is not shown, its bit being clear.
    RememberLogName(sys);
  } else {
    PrintString(sys, kFileError);
    WaitTicks(sys, kMessageTicks);
  }
  RestoreScreen(sys);
}

}  // namespace kvt

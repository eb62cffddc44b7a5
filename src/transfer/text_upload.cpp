#include "transfer/text_upload.h"

#include "console/terminal_output.h"
#include "platform/control_codes.h"
#include "platform/file_slots.h"
#include "platform/timers.h"
#include "system/system.h"
#include "tools/file_name_prompt.h"
#include "transfer/ask_high_speed.h"
#include "transfer/text_send.h"
#include "transfer/transfer_messages.h"
#include "widgets/dialogs.h"

namespace kvt {

namespace {

// The message in the prompt window for a while, then the screen back.
void EndWith(System& sys, const std::uint8_t* message) {
  PrintString(sys, message);
  WaitTicks(sys, kMessageTicks);
  RestoreScreen(sys);
}

// One file: the prompt and, for a name that opens, the send. Returns true
// when the file went out.
bool UploadOne(System& sys) {
  SaveScreen(sys);
  SetWindow(sys, kMessageShape, kQuestionFrameColour, kFileNameTitle);
  MessageWindow(sys);
  sys.send_file.transfer_done = 0;
  if (PromptFileName(sys, FileNameKind::kTextUpload) == 0) {
    EndWith(sys, kDiscontinued);
    return false;
  }
  if (FileOpen(sys, kSlotLoader, sys.platform.current_file_name.name.data(), kOpenRead) != 0) {
    EndWith(sys, kFileError);
    return false;
  }
  if (SendTextFile(sys) != 0) return false;
  ReportTransmission(sys);
  return true;
}

}  // namespace

void TextUpload(System& sys) {
  if (AskHighSpeed(sys) == kEsc) return;
  do {
    if (!UploadOne(sys)) return;
  } while (FileListReturnPending(sys));
}

}  // namespace kvt

#include "core/program_start.h"

#include <cstring>

#include "console/terminal_output.h"
#include "platform/file_slots.h"
#include "script/program_loader.h"
#include "script/program_options.h"
#include "system/system.h"
#include "tools/file_name_prompt.h"
#include "transfer/transfer_messages.h"
#include "widgets/dialog_window.h"
#include "widgets/saved_colour.h"
#include "widgets/screen_save.h"

namespace kvt {

namespace {

constexpr std::uint8_t kPromptFrameColour = 42;  // black on green
const char kTitle[] = " Input the program file name";
constexpr char kExtension[] = ".PRG";
constexpr int kExtensionLength = 4;

// A typed name is the base only; a picked one came with its extension.
// Returns false when the record cannot hold the extension.
bool AddExtension(CurrentFileName& name) {
  if (name.length + kExtensionLength >= kFileNameBufferSize) return false;
  std::memcpy(name.name.data() + name.length, kExtension, kExtensionLength);
  name.length = static_cast<std::uint8_t>(name.length + kExtensionLength);
  name.name[name.length] = 0;
  return true;
}

// On the terminal, after the window is gone: the running program, if any,
// goes on.
void ReportFileError(System& sys) {
  RestoreScreen(sys);
  const SavedColour saved = SaveColour(sys);
  PrintString(sys, kFileError);
  RestoreColour(sys, saved);
}

}  // namespace

void StartProgram(System& sys) {
  SaveScreen(sys);
  SetWindow(sys, kMessageShape, kPromptFrameColour, kTitle);
  MessageWindow(sys);
  if (PromptFileName(sys, FileNameKind::kProgram) == 0) {
    RestoreScreen(sys);
    return;
  }
  CurrentFileName& name = sys.platform.current_file_name;
  const ProgramOptions options = CutProgramOptions(name);
  if ((!FileNameFromList(sys) && !AddExtension(name)) ||
      FileOpen(sys, kSlotLoader, name.name.data(), kOpenRead) != 0) {
    ReportFileError(sys);
    return;
  }
  SetLoadOptions(sys, options, false);
  LoadProgram(sys, LoaderScreen::kCallerSaved);
}

}  // namespace kvt

#include "script/program_loader.h"

#include <array>

#include "console/beep.h"
#include "console/dos_console.h"
#include "console/terminal_output.h"
#include "platform/file_slots.h"
#include "platform/slot_reader.h"
#include "platform/timers.h"
#include "script/handler_contract.h"
#include "script/interpreter.h"
#include "script/loader_messages.h"
#include "script/program_image.h"
#include "script/program_line.h"
#include "script/received_text.h"
#include "script/script_messages.h"
#include "system/system.h"
#include "widgets/dialog_window.h"
#include "widgets/saved_colour.h"
#include "widgets/screen_save.h"

namespace kvt {

namespace {

constexpr int kReadingTicks = 20;  // about 1.1 s to read the messages

const char kWindowTitle[] = " Program reading";
const std::uint8_t kReading[] = "\x1b[36mprogram is read\r\n";
const std::uint8_t kCompleted[] = "\x1b[32mProgram reading completion\r\n";
const std::uint8_t kErrorExists[] = "\x1b[31mError exists in the program\r\n";
const std::uint8_t kNoEffective[] = "\x1b[31mAn effective command doesn't exist\r\n";
const std::uint8_t kNoEnd[] = "\x1b[31mno END command\r\n";
const std::uint8_t kPushKey[] = "\x1b[33mPlease push the key to something";
const std::uint8_t kFileError[] = "\r\n\x1b[41m Error in operation of file\r\n";
const std::uint8_t kLineEnd[] = "\r\n";

bool Quiet(const System& sys) {
  return sys.script.loader.quiet != 0;
}

// One key from DOS direct input without echo; an extended key comes as 0
// and its scan code, both taken so that nothing is left for later.
void WaitOneKey(System& sys) {
  if (DosReadKeyNoEcho(sys) == 0) DosReadKeyNoEcho(sys);
}

// The end of every load: the options held for this load only are dropped.
// A program that starts keeps "R" while it runs, so that its error end
// keeps the registers too; END and the user's stop drop it.
void EndLoad(System& sys, bool started) {
  LoaderFlags& l = sys.script.loader;
  l.quiet = 0;
  l.skip_check = 0;
  if (!started) l.keep_registers = 0;
}

// A load that failed after its report: unless quiet, the user reads the
// window until a key; then it closes and nothing runs.
void FailLoad(System& sys) {
  FileClose(sys, kSlotLoader);
  if (!Quiet(sys)) {
    PrintLoaderMessage(sys, kPushKey);
    WaitOneKey(sys);
    RestoreScreen(sys);
  }
  ResetInterpreter(sys);
  EndLoad(sys, false);
}

// The load error report: how many commands were stored and the keyword of
// the failing line (or of the last line that had one).
void ReportLoadError(System& sys, const SourceLine& line) {
  PrintLoaderMessage(sys, kErrorExists);
  std::array<std::uint8_t, 6 + kLineBufferSize + 1> report{};
  const std::array<std::uint8_t, 6> digits = FiveDigits(sys.script.image.count);
  int n = 0;
  for (int i = 0; i < 5; ++i) report[n++] = digits[i];
  report[n++] = ' ';
  for (int i = 0; i < line.keyword_length; ++i) report[n++] = line.keyword[i];
  PrintLoaderMessage(sys, report.data());
  FailLoad(sys);
}

// A read that failed: the window goes, the error stands on the terminal.
void ReportReadError(System& sys) {
  FileClose(sys, kSlotLoader);
  if (!Quiet(sys)) RestoreScreen(sys);
  Beep(sys);
  const SavedColour saved = SaveColour(sys);
  PrintString(sys, kFileError);
  RestoreColour(sys, saved);
  ResetInterpreter(sys);
  EndLoad(sys, false);
}

enum class ReadOutcome : std::uint8_t { kEnd, kLoadError, kReadError };

// Reads the file one line at a time into the image, up to the end of the
// file or a Ctrl-Z; bytes after the last line end are not a line. A line
// ends at CR, or at an LF that does not follow a CR, so a file written with
// LF alone reads as the same file with CR LF; the LF of a CR LF is the
// next line's first byte and counts toward its length. A line that fills
// the line buffer is a load error.
ReadOutcome ReadProgram(System& sys, SourceLine& line) {
  SlotReader file(kSlotLoader);
  for (;;) {
    const SlotLine read = file.ReadLine(sys, line.bytes, LfRule::kLoneEndsLine);
    line.length = read.length;
    switch (read.end) {
      case LineEnd::kCr:
      case LineEnd::kLf:
        if (StoreProgramLine(sys, line) == LineOutcome::kFailed) return ReadOutcome::kLoadError;
        line.length = 0;
        break;
      case LineEnd::kFull:
        return ReadOutcome::kLoadError;
      case LineEnd::kFailed:
        return ReadOutcome::kReadError;
      case LineEnd::kCtrlZ:
      case LineEnd::kEndOfFile:
        return ReadOutcome::kEnd;
    }
  }
}

}  // namespace

void LoadProgram(System& sys) {
  LoadProgram(sys, LoaderScreen::kCallerSaved);
}

void LoadProgram(System& sys, LoaderScreen screen) {
  ScriptState& s = sys.script;
  // The window, unless the load is quiet.
  if (!Quiet(sys)) {
    if (screen == LoaderScreen::kSave) SaveScreen(sys);
    SetWindow(sys, kLoaderShape, kQuestionFrameColour, kWindowTitle);
    MessageWindow(sys);
    PrintLoaderMessage(sys, kReading);
  }
  // A clean state: whatever ran before cannot go on.
  ClearReceived(sys);
  ResetInterpreter(sys);
  ClearImage(s.image);
  s.gosub.depth = 0;
  s.error = 0;

  // The lines into the image.
  SourceLine line;
  const ReadOutcome read = ReadProgram(sys, line);
  if (read == ReadOutcome::kReadError) {
    ReportReadError(sys);
    return;
  }
  if (read == ReadOutcome::kLoadError) {
    ReportLoadError(sys, line);
    return;
  }

  // A program needs a command and its END.
  if (s.loader.effective_stored == 0 || s.loader.end_seen == 0) {
    PrintLoaderMessage(sys, s.loader.effective_stored == 0 ? kNoEffective : kNoEnd);
    FailLoad(sys);
    return;
  }

  // The check pass, unless skipped.
  if (!Quiet(sys)) PrintLoaderMessage(sys, kCompleted);
  if (s.loader.skip_check == 0) {
    CheckProgram(sys);
    if (s.error != 0) {
      PrintLoaderMessage(sys, kErrorExists);
      FailLoad(sys);
      return;
    }
  }

  // The program runs from its first command on the next turn.
  if (!Quiet(sys)) {
    std::array<std::uint8_t, 8> used{};
    const std::array<std::uint8_t, 6> digits = FiveDigits(s.image.used);
    for (int i = 0; i < 5; ++i) used[i] = digits[i];
    used[5] = kLineEnd[0];
    used[6] = kLineEnd[1];
    PrintLoaderMessage(sys, used.data());
  }
  ResetInterpreter(sys);
  s.error = 0;
  sys.terminal.program_running = 1;
  FileClose(sys, kSlotLoader);
  if (!Quiet(sys)) {
    WaitTicks(sys, kReadingTicks);
    RestoreScreen(sys);
  }
  EndLoad(sys, true);
}

void LoadStartupScript(System& sys) {
  sys.script.loader.quiet = 0;
  sys.script.loader.skip_check = 1;
  LoadProgram(sys, LoaderScreen::kSave);
}

int LoadChainedProgram(System& sys) {
  if (FileOpen(sys, kSlotLoader, sys.platform.current_file_name.name.data(), kOpenRead) != 0) {
    const SavedColour saved = SaveColour(sys);
    PrintString(sys, kFileError);
    RestoreColour(sys, saved);
    WaitTicks(sys, kReadingTicks);
    ResetInterpreter(sys);
    EndLoad(sys, false);
    return 1;
  }
  LoadProgram(sys, LoaderScreen::kSave);
  return sys.terminal.program_running == 1 ? 0 : 1;
}

}  // namespace kvt

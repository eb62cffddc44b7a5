#include "tools/file_name_prompt.h"

#include <algorithm>
#include <cstring>

#include "console/beep.h"
#include "console/line_input.h"
#include "console/screen.h"
#include "console/terminal_output.h"
#include "platform/control_codes.h"
#include "system/system.h"
#include "tools/file_list.h"
#include "tools/file_name_check.h"

namespace kvt {

namespace {

constexpr std::uint8_t kTextColour = 60;  // bright yellow
constexpr std::uint8_t kCursorNormal = 0xC1;
constexpr std::uint8_t kCursorHighlight = 0xC5;
// The longest name the field holds (the buffer keeps its zero).
constexpr int kNameMax = kFileNameBufferSize - 1;
// A program pattern gets ".PRG" only while it stays within this length.
constexpr int kProgramPatternMax = 54;
constexpr char kProgramExtension[] = ".PRG";
constexpr int kProgramExtensionLength = 4;
const std::uint8_t kWrongName[] = "\r\n\x1b[41m Input file name is wrong     \r\n";

// What the typed name leads to.
enum class Verdict : std::uint8_t { kWrong, kResult, kList };

CurrentFileName& Current(System& sys) {
  return sys.platform.current_file_name;
}

void SetName(CurrentFileName& record, const std::uint8_t* text, int maximum) {
  record.name.fill(0);
  int n = 0;
  while (n < maximum && n < kNameMax && text[n] != 0) {
    record.name[static_cast<std::size_t>(n)] = text[n];
    ++n;
  }
  record.length = static_cast<std::uint8_t>(n);
}

std::uint8_t* PatternOf(System& sys, FileNameKind kind) {
  switch (kind) {
    case FileNameKind::kProgram:
      return sys.startup.program_pattern.data();
    case FileNameKind::kTextUpload:
      return sys.startup.upload_pattern.data();
    case FileNameKind::kBinaryUpload:
      return sys.startup.binary_pattern.data();
    case FileNameKind::kBinaryDownload:
    case FileNameKind::kPlain:
      break;
  }
  return nullptr;
}

CancelledText* RecallOf(System& sys, FileNameKind kind) {
  if (kind == FileNameKind::kBinaryUpload) return &sys.file_name.recall[kBinaryUploadRecall];
  if (kind == FileNameKind::kBinaryDownload) return &sys.file_name.recall[kBinaryDownloadRecall];
  return nullptr;
}

const char* ListTitle(FileNameKind kind) {
  switch (kind) {
    case FileNameKind::kProgram:
      return " Program Start";
    case FileNameKind::kTextUpload:
      return " File Selection CR,T";
    case FileNameKind::kBinaryUpload:
      return " Binary up file CR";
    case FileNameKind::kBinaryDownload:
    case FileNameKind::kPlain:
      break;
  }
  return "";
}

// The text the field opens with: the kind's last confirmed name, or for a
// binary direction whose last prompt was cancelled, the text typed then.
void SetStartingText(System& sys, FileNameKind kind) {
  CurrentFileName& name = Current(sys);
  const CancelledText* recall = RecallOf(sys, kind);
  const std::uint8_t* pattern = PatternOf(sys, kind);
  if (recall != nullptr && recall->cancelled) {
    SetName(name, recall->text.data(), kFileNameBufferSize);
  } else if (pattern != nullptr) {
    SetName(name, pattern, kPatternSize - 1);
  } else {
    SetName(name, nullptr, 0);
  }
}

// The confirmed name is where the next prompt of the kind starts; a name
// longer than the pattern buffer holds leaves the one before in place, as a
// cut pattern would list other files.
void RememberPattern(System& sys, FileNameKind kind) {
  std::uint8_t* pattern = PatternOf(sys, kind);
  const CurrentFileName& name = Current(sys);
  if (pattern == nullptr || name.length == 0 || name.length > kPatternSize - 1) return;
  std::fill(pattern, pattern + kPatternSize, 0);
  std::copy(name.name.begin(), name.name.begin() + name.length, pattern);
}

Verdict Judge(System& sys, FileNameKind kind) {
  CurrentFileName& name = Current(sys);
  const NameAnalysis a = AnalyseName(sys, name.name.data(), kFileNameBufferSize);
  if (!NameFitsDos(a)) return Verdict::kWrong;
  switch (kind) {
    case FileNameKind::kBinaryDownload:
    case FileNameKind::kPlain:
      return a.has_wildcard ? Verdict::kWrong : Verdict::kResult;
    case FileNameKind::kProgram:
      // The extension is always ".PRG": the user names the base only.
      if (a.has_dot) return Verdict::kWrong;
      if (a.has_wildcard && a.length + kProgramExtensionLength > kProgramPatternMax) {
        return Verdict::kWrong;
      }
      RememberPattern(sys, kind);
      if (!a.has_wildcard) return Verdict::kResult;
      std::memcpy(name.name.data() + a.length, kProgramExtension, kProgramExtensionLength);
      name.length = static_cast<std::uint8_t>(a.length + kProgramExtensionLength);
      return Verdict::kList;
    case FileNameKind::kTextUpload:
    case FileNameKind::kBinaryUpload:
      RememberPattern(sys, kind);
      return a.has_wildcard ? Verdict::kList : Verdict::kResult;
  }
  return Verdict::kWrong;
}

// The message under the input line, the line blanked and the name emptied.
void ReportWrongName(System& sys, ScreenCursor input) {
  Beep(sys);
  PrintString(sys, kWrongName);
  SetCursor(sys, input.row, input.column);
  SetColourNumber(sys, kTextColour, 1);
  for (int i = 0; i < kFileNameBufferSize; ++i) PutRaw(sys, ' ');
  SetName(Current(sys), nullptr, 0);
}

// The picked entry in place of the pattern's file part, behind its
// directory part. Returns false when the whole name does not fit.
bool PlacePick(System& sys, const char* entry) {
  CurrentFileName& name = Current(sys);
  const NameAnalysis a = AnalyseName(sys, name.name.data(), kFileNameBufferSize);
  const int n = static_cast<int>(strnlen(entry, kFileListEntry));
  if (a.file_part + n > kNameMax) return false;
  std::fill(name.name.begin() + a.file_part, name.name.end(), 0);
  std::memcpy(name.name.data() + a.file_part, entry, static_cast<std::size_t>(n));
  name.length = static_cast<std::uint8_t>(a.file_part + n);
  return true;
}

enum class ListEnd : std::uint8_t { kPicked, kCancelled, kTooLong };

// The list for the pattern in the current name, searched again from the
// start whenever the user scrolls back past entries that were dropped.
ListEnd PickFromList(System& sys, FileNameKind kind) {
  FileNameState& f = sys.file_name;
  f.last_pattern = Current(sys);
  for (;;) {
    const FileListResult r = RunFileList(sys, f.last_pattern.name.data(), ListTitle(kind),
                                         kind == FileNameKind::kTextUpload);
    switch (r.outcome) {
      case FileListOutcome::kRestart:
        f.list.keep_list = false;
        continue;
      case FileListOutcome::kCancelled:
        return ListEnd::kCancelled;
      case FileListOutcome::kPicked:
      case FileListOutcome::kPickedKeep:
        break;
    }
    if (!PlacePick(sys, r.entry)) {
      f.list.keep_list = false;
      f.list.return_pending = false;
      return ListEnd::kTooLong;
    }
    f.picked_from_list = true;
    return ListEnd::kPicked;
  }
}

int Cancel(System& sys, FileNameKind kind) {
  CurrentFileName& name = Current(sys);
  CancelledText* recall = RecallOf(sys, kind);
  if (recall != nullptr) {
    recall->cancelled = true;
    recall->text = name.name;
  }
  name.length = 0;
  return 0;
}

// The field and its checks until a name is the result or the user gives up.
int AskName(System& sys, FileNameKind kind) {
  CurrentFileName& name = Current(sys);
  const ScreenCursor input = GetCursor(sys);
  LineInputSettings settings;
  settings.ending_keys = {kEsc, kEsc, kEsc, kEsc};
  settings.highlight = true;
  settings.normal_colour = kCursorNormal;
  settings.highlight_colour = kCursorHighlight;
  // The starting text is a pattern to confirm with CR; a name typed over it
  // takes its place rather than joining it.
  settings.replace_untouched = true;
  for (;;) {
    SetStartingText(sys, kind);
    SetCursor(sys, input.row, input.column);
    SetColourNumber(sys, kTextColour, 1);
    const LineInputResult typed =
        LineInput(sys, settings, name.name.data(), 0, kFileNameBufferSize, true, false);
    if (typed.last_key == kEsc) return Cancel(sys, kind);
    name.length = static_cast<std::uint8_t>(typed.length);
    const Verdict verdict = Judge(sys, kind);
    if (verdict == Verdict::kWrong) {
      ReportWrongName(sys, input);
      continue;
    }
    if (CancelledText* recall = RecallOf(sys, kind)) recall->cancelled = false;
    if (verdict == Verdict::kResult) return name.length;
    const ListEnd end = PickFromList(sys, kind);
    if (end == ListEnd::kCancelled) return Cancel(sys, kind);
    if (end == ListEnd::kPicked) return name.length;
    ReportWrongName(sys, input);
  }
}

}  // namespace

int PromptFileName(System& sys, FileNameKind kind) {
  FileNameState& f = sys.file_name;
  const bool was_hidden = sys.console.cursor_hidden;
  HideCursor(sys);
  f.picked_from_list = false;
  // Only a text upload comes back to its list; any other prompt's list
  // would replace the entries anyway.
  const bool back_to_list = kind == FileNameKind::kTextUpload && f.list.keep_list;
  f.list.return_pending = false;
  if (kind != FileNameKind::kTextUpload) f.list.keep_list = false;
  int length = 0;
  if (back_to_list) {
    Current(sys) = f.last_pattern;
    length = PickFromList(sys, kind) == ListEnd::kPicked ? Current(sys).length : Cancel(sys, kind);
  } else {
    length = AskName(sys, kind);
  }
  if (!was_hidden) ShowCursor(sys);
  return length;
}

bool FileListReturnPending(const System& sys) {
  return sys.file_name.list.return_pending;
}

bool FileNameFromList(const System& sys) {
  return sys.file_name.picked_from_list;
}

}  // namespace kvt

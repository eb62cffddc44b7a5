#include "tools/file_list.h"

#include <algorithm>
#include <cstring>

#include "console/beep.h"
#include "console/terminal_output.h"
#include "console/wait_key.h"
#include "platform/file_slots.h"
#include "system/system.h"
#include "widgets/choice_list.h"
#include "widgets/dialog_window.h"

namespace kvt {

namespace {

constexpr std::uint8_t kListFrameColour = 52;  // black on cyan
constexpr std::uint8_t kListBodyColour = 70;   // bright white
constexpr std::uint8_t kListRight = 32;
constexpr WindowShape kNoMatchShape{1, 1, 3, 20};
const std::uint8_t kNoMatch[] = "no correspondence";

// Rows of the list window: every held entry, at most kFileListShown.
int VisibleRows(const FileList& l) {
  return std::min<int>(l.count, kFileListShown);
}

// The name of the find record as the next held entry.
void TakeEntry(System& sys, std::array<char, kFileListEntry>& entry) {
  entry.fill(0);
  const std::uint8_t* name = sys.file_name.find_record.data() + host::FindRecordLayout::kName;
  for (int i = 0; i < host::FindRecordLayout::kNameSize && name[i] != 0; ++i) {
    entry[static_cast<std::size_t>(i)] = static_cast<char>(name[i]);
  }
}

// Plain files only, until the search ends or the list is full. Returns
// false when nothing matched.
bool Search(System& sys, const std::uint8_t* pattern) {
  FileList& l = sys.file_name.list;
  l.count = 0;
  l.first_visible = 0;
  l.search_ended = false;
  l.dropped = false;
  l.highlighted = 1;
  if (FindFirst(sys, pattern, 0, sys.file_name.find_record) != 0) {
    l.search_ended = true;
    return false;
  }
  TakeEntry(sys, l.entries[l.count++]);
  while (l.count < kFileListHeld) {
    if (FindNext(sys) != 0) {
      l.search_ended = true;
      break;
    }
    TakeEntry(sys, l.entries[l.count++]);
  }
  return true;
}

void ShowNoMatch(System& sys) {
  Beep(sys);
  SetWindow(sys, kNoMatchShape, kListFrameColour, "hit any key");
  MessageWindow(sys);
  PrintString(sys, kNoMatch);
  WaitKey(sys);
}

// The window record for the rows from the first visible entry on; the
// frame and the items are drawn on the next ChoiceList.
void SetUpWindow(System& sys, const char* title) {
  FileList& l = sys.file_name.list;
  const auto rows = static_cast<std::uint8_t>(VisibleRows(l));
  SetWindow(sys, WindowShape{1, 1, static_cast<std::uint8_t>(rows + 2), kListRight},
            kListFrameColour, title, kListBodyColour);
  SetChoiceItems(sys, {.items = l.entries[l.first_visible].data(),
                       .stride = kFileListEntry,
                       .count = rows,
                       .current = l.highlighted,
                       .no_wrap = 1});
  sys.dialog.window.frame_drawn = 0;
}

// Past the last held entry: the first is dropped and the next one fetched.
// Returns false when the search has no more.
bool SlideForward(System& sys) {
  FileList& l = sys.file_name.list;
  if (l.search_ended || FindNext(sys) != 0) {
    l.search_ended = true;
    return false;
  }
  std::copy(l.entries.begin() + 1, l.entries.begin() + l.count, l.entries.begin());
  TakeEntry(sys, l.entries[l.count - 1]);
  l.dropped = true;
  return true;
}

enum class Scroll : std::uint8_t { kMoved, kRefused, kRestart };

Scroll ScrollUp(System& sys) {
  FileList& l = sys.file_name.list;
  if (l.first_visible > 0) {
    --l.first_visible;
    return Scroll::kMoved;
  }
  return l.dropped ? Scroll::kRestart : Scroll::kRefused;
}

Scroll ScrollDown(System& sys) {
  FileList& l = sys.file_name.list;
  if (l.first_visible + VisibleRows(l) < l.count) {
    ++l.first_visible;
    return Scroll::kMoved;
  }
  return SlideForward(sys) ? Scroll::kMoved : Scroll::kRefused;
}

FileListResult Picked(System& sys, FileListOutcome outcome) {
  const FileList& l = sys.file_name.list;
  return FileListResult{outcome, l.entries[l.first_visible + l.highlighted - 1].data()};
}

}  // namespace

FileListResult RunFileList(System& sys, const std::uint8_t* pattern, const char* title,
                           bool allow_keep) {
  FileList& l = sys.file_name.list;
  // A kept list slides on in its own search, whatever was searched since;
  // a search the host has dropped meanwhile just ends.
  if (l.keep_list) sys.platform.find_record = sys.file_name.find_record.data();
  if (!l.keep_list && !Search(sys, pattern)) {
    ShowNoMatch(sys);
    return FileListResult{};
  }
  l.keep_list = false;
  SetUpWindow(sys, title);
  for (;;) {
    sys.dialog.results = ChoiceResults{};
    ChoiceList(sys);
    sys.dialog.window.frame_drawn = 1;
    const ChoiceResults& r = sys.dialog.results;
    l.highlighted = r.highlighted;
    sys.dialog.window.current_item = r.highlighted;
    if (r.chosen_by_enter) return Picked(sys, FileListOutcome::kPicked);
    Scroll scroll = Scroll::kRefused;
    switch (r.typed_key) {
      case kEsc:
        return FileListResult{};
      case 'T':
      case 't':
        if (!allow_keep) break;
        l.keep_list = true;
        l.return_pending = true;
        return Picked(sys, FileListOutcome::kPickedKeep);
      case kListLeftTop:
        scroll = ScrollUp(sys);
        break;
      case kListLeftBottom:
        scroll = ScrollDown(sys);
        break;
      default:
        break;
    }
    if (scroll == Scroll::kRestart) return FileListResult{FileListOutcome::kRestart};
    if (scroll == Scroll::kRefused) {
      Beep(sys);
      continue;
    }
    SetUpWindow(sys, title);
  }
}

}  // namespace kvt

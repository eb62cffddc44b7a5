// State of the file-name prompt that lives for the whole run: the file list
// with its scroll position and highlight, the name record a "T" pick goes
// back to, and the text of a cancelled binary prompt offered again. Fixed
// buffers; nothing here allocates.
#pragma once

#include <array>
#include <cstdint>

#include "host/dos/dos_services.h"
#include "platform/platform_state.h"

namespace kvt {

inline constexpr int kFileListHeld = 70;   // entries held at a time
inline constexpr int kFileListShown = 20;  // rows of the list window at most
inline constexpr int kFileListEntry = 14;  // an 8.3 name and its zero, as a list item

struct FileList {
  std::array<std::array<char, kFileListEntry>, kFileListHeld> entries{};
  std::uint8_t count = 0;          // entries held
  std::uint8_t first_visible = 0;  // index of the entry on the top row
  bool search_ended = false;       // FindNext has no more entries
  bool dropped = false;            // entries were pushed out at the top
  std::uint8_t highlighted = 1;    // row of the bar, from 1
  // The list and its highlight are kept for the next prompt ("T").
  bool keep_list = false;
  // A "T" pick: the caller sends the file and prompts again.
  bool return_pending = false;
};

// The two binary directions whose cancelled text is offered again.
inline constexpr int kBinaryUploadRecall = 0;
inline constexpr int kBinaryDownloadRecall = 1;

struct CancelledText {
  bool cancelled = false;
  std::array<std::uint8_t, kFileNameBufferSize> text{};
};

struct FileNameState {
  FileList list;
  // The record where FindNext goes on while the list slides forward.
  std::array<std::uint8_t, host::kFindRecordSize> find_record{};
  // The confirmed pattern the list was made from, for the return after "T".
  CurrentFileName last_pattern;
  std::array<CancelledText, 2> recall{};
  // The last result came from the list, not as typed.
  bool picked_from_list = false;
};

}  // namespace kvt

// The file selection list of the file-name prompt: the files matching a
// pattern, 70 held at a time and up to 20 shown in a window, scrolled one
// entry at a time past the window's edges and slid forward past the 70th
// with FindNext. Its entries, scroll position and highlight live in
// sys.file_name.list, so a "T" pick can come back to the same list.
#pragma once

#include <cstdint>

namespace kvt {

struct System;

enum class FileListOutcome : std::uint8_t {
  kPicked,      // CR on an entry
  kPickedKeep,  // "T" on an entry: the list is kept for the next prompt
  kCancelled,   // ESC, or no file matched (after the "no correspondence" window)
  kRestart,     // scrolled up past the first held entry after entries were dropped
};

struct FileListResult {
  FileListOutcome outcome = FileListOutcome::kCancelled;
  const char* entry = nullptr;  // the picked 8.3 name, zero-terminated
};

// Searches the pattern afresh unless the list is kept, then runs the list
// window under the title. allow_keep: "T" picks and keeps the list; without
// it "T" beeps like any other key.
FileListResult RunFileList(System& sys, const std::uint8_t* pattern, const char* title,
                           bool allow_keep);

}  // namespace kvt

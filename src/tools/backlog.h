// The backlog: every line the terminal shows from the line, kept in a ring
// of text lines for the viewer and the script, and its file "zxbklog",
// which keeps the backlog between runs when the settings ask for it.
//
// The store is not built yet: it keeps nothing, so the file is neither
// read nor written.
#pragma once

#include <cstdint>

namespace kvt {

struct System;

// The file the backlog lives in between runs, in the current directory.
inline constexpr std::uint8_t kBacklogFileName[] = "zxbklog";

// Takes one byte of received text, as the screen shows it (a TAB already
// turned into blanks): printable bytes join the current line, CR ends it.
// While the store keeps nothing its stand-in is inline, so that the
// receive path pays nothing for it.
inline void BacklogStore(System&, std::uint8_t) {}
// Writes the held lines to the named file, oldest first. Returns true when
// the file was written and closed; false when nothing was written.
bool BacklogSave(System& sys, const std::uint8_t* name);
// Reads the backlog file into the store at start-up; a missing file leaves
// the backlog empty without a word.
void BacklogLoad(System& sys);

}  // namespace kvt

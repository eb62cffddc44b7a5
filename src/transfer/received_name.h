// The name a YMODEM sender announces in block 0 is outside input that would
// choose where a file is written. It is cut to its last path component, so
// a received file is only ever made in the current directory, and a name
// that leaves nothing a file of that directory may be called is refused,
// as is the name of a file kvt itself reads (a program, NAME.PRG, or a
// start-up file): a sender never plants what the next start runs.
#pragma once

namespace kvt {

struct System;

// Cuts the name in the current file name record to what follows its last
// "/", "\" or ":" (a Shift-JIS character is one unit, so its trail byte is
// no separator) and sets the length byte. Returns false when what is left
// is empty, "." or "..", holds a control byte (below 20h or 7Fh), or is,
// letters case-blind, "AUTOEXEC.PRG", "KVTI", "ED12", "zxbklog" or any name
// ending in ".PRG"; the record is cut all the same.
bool ReduceReceivedName(System& sys);

}  // namespace kvt

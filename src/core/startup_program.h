// The start-up program's name: the file named on the command line (or
// "AUTOEXEC.PRG"), taken from the command tail into the current file name
// record. Start-up opens it in file slot 0 and hands it to the script
// loader.
#pragma once

namespace kvt {

struct System;

// Puts the program name from the command tail, blanks dropped, into the
// current file name record with ".PRG" appended, unless the name already
// ends in ".PRG" (in any case), as shell completion writes it. An empty
// tail leaves the record as it is ("AUTOEXEC.PRG"). Returns false, with
// the record unchanged, when a name was given that the 58-byte record
// cannot hold with its extension: such a name is refused rather than cut,
// so that no other file is read in its place.
bool TakeProgramName(System& sys);

enum class NamedProgram {
  kNone,     // the tail names no program: "AUTOEXEC.PRG" is optional
  kFound,    // the named program's file can be opened
  kMissing,  // the named program's file cannot be opened
  kTooLong,  // the name and ".PRG" do not fit the name record
};

// Looks for the program the command tail names before start-up reads it,
// so that a name the user typed and mistyped is reported rather than
// passed over. Leaves the name in the current file name record (unless it
// is too long) and no file open.
NamedProgram FindNamedProgram(System& sys);

}  // namespace kvt

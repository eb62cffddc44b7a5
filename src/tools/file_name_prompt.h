// The file-name prompt: asks for a file name inside the message window the
// caller opened, checks it against the DOS 8.3 rules and, where the purpose
// allows wildcards, lets the user pick from a scrolling list of matching
// files. The chosen name is left in the current file name record.
#pragma once

#include <cstdint>

namespace kvt {

struct System;

// What the name is for; it decides the starting text, whether wildcards
// are allowed and the list's title.
enum class FileNameKind : std::uint8_t {
  kProgram,         // "Start of program" and the start-up program name
  kTextUpload,      // "Text uploading"
  kBinaryUpload,    // a binary upload
  kBinaryDownload,  // a binary download
  kPlain,           // the log file and other callers
};

// Returns the length of the chosen name (in the current file name record),
// 0 when the user cancelled.
int PromptFileName(System& sys, FileNameKind kind);

// True after a text-upload name was picked from the list with "T": the
// caller sends that file and then calls PromptFileName again, which goes
// straight back to the same list.
bool FileListReturnPending(const System& sys);

// True when the last prompt's name was picked from the list rather than
// typed: a picked program name already ends in ".PRG".
bool FileNameFromList(const System& sys);

}  // namespace kvt

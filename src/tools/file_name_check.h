// The DOS 8.3 rules for a typed file name: where its file part starts
// (after the last "\", "/" or ":"), how long its base name and extension
// are, and whether it carries wildcards. A Shift-JIS character is taken as
// one unit, so a trail byte that happens to be "\" is no separator.
#pragma once

#include <cstdint>

namespace kvt {

struct System;

struct NameAnalysis {
  int length = 0;             // bytes before the terminating zero
  int file_part = 0;          // index just behind the last "\", "/" or ":"
  int file_part_length = 0;   // bytes of the file part
  int extension_length = 0;   // bytes after the file part's last "."
  bool has_dot = false;       // the file part holds a "."
  bool has_wildcard = false;  // the name holds a "*" or "?"
  // A control byte, a lead byte without its trail, or more bytes than the
  // buffer holds: no DOS name at all.
  bool malformed = false;
};

// Reads the zero-terminated name, at most maximum bytes of it.
NameAnalysis AnalyseName(System& sys, const std::uint8_t* name, int maximum);

// True when the file part has a base name of 1 to 8 bytes and an extension
// of at most 3 bytes, or the name is empty; a malformed name never passes.
bool NameFitsDos(const NameAnalysis& name);

}  // namespace kvt

// The file sender: reads the file open in slot 0 one byte at a time, from
// its start to its end or a Ctrl-Z, and gives each byte to the reader the
// caller hands it: at start-up the twelve-line editor's store ("ED12") and
// the settings parser ("KVTI"), later the text uploader. Before each byte
// it looks at the keyboard: ESC ends the file, "S" or "s" pauses until the
// next key. Each byte is read after that look and nothing is read ahead,
// so a file cut short while it goes out ends where it now ends.
#pragma once

#include <cstdint>

namespace kvt {

struct System;

// Where the file sender's bytes go.
class ByteSink {
 public:
  // Takes one byte of the file. Returns true when the reader wants no
  // more: the file then ends as at its end.
  virtual bool Take(std::uint8_t byte) = 0;

 protected:
  ~ByteSink() = default;
};

// Returns 0 when the file ended (its end, a Ctrl-Z byte, ESC, or the
// reader wanting no more), with slot 0 closed; 1 on a read error, with
// slot 0 still open for the caller to close.
int SendFile(System& sys, ByteSink& reader);

}  // namespace kvt

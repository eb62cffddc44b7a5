// The one way start-up opens its files (the start-up program, "ED12",
// "KVTI", the kept backlog "zxbklog"): only a disk file is read. A FIFO, a
// device, a socket, or a link to one would hold start-up in a read that
// never ends (a pipe without a writer) or never ends its data (/dev/zero),
// so such a name counts as a file that is not there.
#pragma once

#include <cstdint>

namespace kvt {

struct System;

// Opens the name into the slot with the access of FileOpen (a FileAccess)
// and keeps it open only when it is a disk file.
// Returns 0 with the file open, or 1 with the slot closed: the open failed
// (its flag set), or it found something other than a disk file, which is
// closed again and booked as "file not found".
int OpenStartupFile(System& sys, int slot, const std::uint8_t* name, std::uint8_t access);

}  // namespace kvt

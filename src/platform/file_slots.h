// The file slot table and the file operations on it. Each operation issues
// one DOS call, books its outcome in the error flags (success clears flags
// 1 to 10, a failure sets the flag of its DOS code) and returns 0 for
// success or 1 for failure. Names are zero-terminated Shift-JIS.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "host/dos/dos_services.h"

namespace kvt {

struct System;

// The slots and their owners. Opening into a slot in use overwrites its
// handle without closing the old file; each owner closes its slot first.
enum FileSlot : int {
  kSlotLoader = 0,           // the program loader, the file sender, the start-up files
  kSlotLog = 1,              // the log of received data
  kSlotDownload = 2,         // the download file of the script's file commands
  kSlotTransfer = 3,         // the file of a binary transfer
  kSlotBacklog = 4,          // the backlog file, the editor's save, the script's menu file
  kSlotUploadA = 5,          // the first read channel of the script's upload commands
  kSlotStamp = 6,            // the file whose time stamp the script sets
  kSlotUploadB = 7,          // the "B" read channel
  kSlotUploadC = 8,          // the "C" read channel
  kSlotCopyDestination = 9,  // the script's file copy
  kSlotCopySource = 10,
};

// How FileOpen opens a file: the access codes of DOS's open call (3Dh).
enum FileAccess : std::uint8_t {
  kOpenRead = 0,
  kOpenWrite = 1,
  kOpenReadWrite = 2,
};

// Where FileSeek counts its offset from: the methods of DOS's seek call (42h).
enum SeekMethod : std::uint8_t {
  kSeekFromStart = 0,
  kSeekFromCurrent = 1,
  kSeekFromEnd = 2,
};

struct FileCount {
  int result = 1;
  std::uint16_t count = 0;  // 0 on failure, except the short count of a short write
};

struct FilePosition {
  int result = 1;
  std::uint32_t position = 0;  // 0 on failure
};

struct FileStampResult {
  int result = 1;
  host::FileStamp stamp;
};

struct FreeSpaceResult {
  int result = 1;
  host::DiskSpace space;
};

// The handle in a slot, 0 when the slot is closed (or out of range).
std::uint16_t SlotHandle(System& sys, int slot);

int FileCreate(System& sys, int slot, const std::uint8_t* name, std::uint8_t attribute);
// Creates the file only when nothing has its name (a link, dangling or not,
// counts); a link is never followed. DOS code 80 when the name is taken.
int FileCreateNew(System& sys, int slot, const std::uint8_t* name, std::uint8_t attribute);
// Creates a file of a new name in the directory (its bytes, empty for the
// current one, ending in a separator otherwise); the 8.3 name picked goes
// to `name`, zero-terminated.
int FileCreateUnique(System& sys, int slot, std::span<const std::uint8_t> directory,
                     std::span<std::uint8_t, host::kUniqueNameSize> name);
// access: a FileAccess; any other code fails as DOS fails it ("access is
// invalid").
int FileOpen(System& sys, int slot, const std::uint8_t* name, std::uint8_t access);
// On success the slot becomes 0; on failure it keeps its handle.
int FileClose(System& sys, int slot);
// Fewer bytes than asked is success at the end of the file.
FileCount FileRead(System& sys, int slot, std::uint8_t* buffer, std::uint16_t count);
// Fewer bytes written than asked is a failure ("Others") with the short count.
FileCount FileWrite(System& sys, int slot, const std::uint8_t* buffer, std::uint16_t count);
// method: a SeekMethod; any other fails as DOS fails it ("function code
// invalid").
FilePosition FileSeek(System& sys, int slot, std::uint8_t method, std::int32_t offset);
int FileDelete(System& sys, const std::uint8_t* name);
// Refuses a target that exists.
int FileRename(System& sys, const std::uint8_t* from, const std::uint8_t* to);
// Puts the file `from` in the place of `to` in one step, `to` replaced when
// it exists (never a directory).
int FileReplace(System& sys, const std::uint8_t* from, const std::uint8_t* to);
// True when the slot holds a disk file; false for a device, a FIFO or a
// socket, and for a slot that holds nothing.
bool SlotHoldsDiskFile(System& sys, int slot);
// The host's words for the last file operation that failed or wrote short
// ("No space left on device"); empty when it gave none.
std::string_view FileFailureReason(System& sys);
int MakeDirectory(System& sys, const std::uint8_t* name);
FileStampResult GetFileStamp(System& sys, int slot);
int SetFileStamp(System& sys, int slot, host::FileStamp stamp);
// drive: 0 the current drive, 1 A, 2 B and so on.
FreeSpaceResult FreeSpace(System& sys, std::uint8_t drive);

// Starts a directory search; the record receives the first entry and is
// where FindNext continues.
int FindFirst(System& sys, const std::uint8_t* pattern, std::uint8_t attributes,
              std::span<std::uint8_t, host::kFindRecordSize> record);
// The next entry into the record of the last FindFirst; DOS code 18 at the
// end of the list.
int FindNext(System& sys);

// Writes the text (up to its zero or maximum bytes) one byte per write,
// then CR LF when add_line_end is set. A failed write or one that wrote
// nothing ends it with 1 at once.
int WriteTextLine(System& sys, int slot, const std::uint8_t* text, int maximum, bool add_line_end);

}  // namespace kvt

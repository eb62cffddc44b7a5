// Rewriting a file so that a save that fails never costs the old one. The
// new bytes go to a fresh file of a unique name ("KVxxxxxx.TMP") in the
// target's directory, through the file slot the save uses; that file takes
// the target's place in one step, and only when every write and its close
// succeeded. Until then the target is untouched, and after a failure the
// fresh file is removed again. A link at the target is replaced, never
// written through; a target the user may not write (a read-only file, a
// directory) is refused as DOS refuses to open it for writing.
//
// A save runs Begin, the caller's writes into `save.slot` (and, for a file
// whose old bytes past the new ones are kept, CopyOldTail), then Finish.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/dos/dos_services.h"

namespace kvt {

struct System;

// The longest directory part of a target a fresh file can be made beside;
// the DOS layer takes no longer directory for a unique name either.
inline constexpr std::size_t kSaveDirectoryMax = 127;
inline constexpr std::size_t kSaveReasonSize = 96;

struct ReplacingSave {
  int slot = 0;
  const std::uint8_t* target = nullptr;  // zero-terminated Shift-JIS
  // The old file open for reading, kept for CopyOldTail; 0 when there was
  // none or it is no disk file.
  std::uint16_t old_file = 0;
  // The fresh file's name with the target's directory, zero-terminated;
  // empty while there is none.
  std::array<std::uint8_t, kSaveDirectoryMax + host::kUniqueNameSize> fresh{};
  // Why the save failed, in the host's words; empty while it has not.
  std::array<char, kSaveReasonSize> reason{};
  std::size_t reason_size = 0;

  std::string_view Reason() const { return {reason.data(), reason_size}; }
};

// Prepares a save to `target` through `slot`: an old file there must be
// open for writing to the user; it is kept open for reading, and the fresh
// file is created in the slot. Returns true when the slot holds the fresh
// file. On failure nothing is created, the target is untouched, the slot
// is as it was, the error flags hold the failed call's flag and
// `save.Reason()` says why.
bool BeginReplacingSave(System& sys, ReplacingSave& save, int slot, const std::uint8_t* target);

// Appends the old file's bytes from `offset` on to the fresh file, a block
// at a time (nothing when the old file is shorter, absent or no disk
// file). Returns true when all of them were written; on failure the reason
// is kept, and the caller finishes the save as failed.
bool CopyOldTail(System& sys, ReplacingSave& save, std::uint32_t offset);

// Ends the save begun. With `written` (every write of the caller went
// through) the fresh file is closed and put in the target's place. Returns
// true when the target now holds the new bytes. Otherwise, and when the
// close or the replacing fails, the fresh file is removed, the target stays
// as it was byte for byte, the slot is closed, the error flags keep the
// flag of the call that failed and `save.Reason()` says why (a failed
// write of the caller's is read here, before anything else is called).
bool FinishReplacingSave(System& sys, ReplacingSave& save, bool written);

}  // namespace kvt

/*
 * Opens the slot first, then tests what it holds and undoes the open on a mismatch.
 */
#include "platform/startup_file.h"

#include "host/dos/dos_services.h"
#include "platform/file_errors.h"
#include "platform/file_slots.h"

namespace kvt {

int OpenStartupFile(System& sys, int slot, const std::uint8_t* name, std::uint8_t access) {
  if (FileOpen(sys, slot, name, access) != 0) return 1;
  if (SlotHoldsDiskFile(sys, slot)) return 0;
  FileClose(sys, slot);
  // Booked after the close, since a close that succeeds would clear the flag.
  return RecordFileResult(sys, host::kDosFileNotFound);
}

}  // namespace kvt

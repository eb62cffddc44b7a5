/*
 * Writes the stored lines through the backlog's file slot, which is opened and closed within the
 * one call.
 */
#include "tools/ed12_save.h"

#include "console/beep.h"
#include "core/system.h"
#include "platform/file_slots.h"

namespace kvt {

void SaveEd12(System& sys) {
  Beep(sys);
  if (FileOpen(sys, kSlotBacklog, kEd12FileName, 2) != 0 &&
      FileCreate(sys, kSlotBacklog, kEd12FileName, 0) != 0) {
    FileClose(sys, kSlotBacklog);
    Beep(sys);
    return;
  }
  for (const auto& line : sys.editors.send_lines) {
    // The reader cuts at the same 58 bytes and drops the LF after each CR.
    if (WriteTextLine(sys, kSlotBacklog, line.data(), kSendLineText, true) != 0) break;
  }
  FileClose(sys, kSlotBacklog);
  Beep(sys);
}

}  // namespace kvt

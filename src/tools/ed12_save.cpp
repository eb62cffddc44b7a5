#include "tools/ed12_save.h"

#include "console/beep.h"
#include "platform/file_slots.h"
#include "platform/replacing_save.h"
#include "system/system.h"
#include "tools/save_notice.h"

namespace kvt {

namespace {

// The bytes a line takes in the file: its text up to its zero, and CR LF.
std::uint32_t WrittenSize(const std::array<std::uint8_t, kSendLineSize>& line) {
  std::uint32_t n = 0;
  while (n < static_cast<std::uint32_t>(kSendLineText) && line[n] != 0) ++n;
  return n + 2;
}

}  // namespace

void SaveEd12(System& sys) {
  Beep(sys);
  ReplacingSave save;
  bool saved = BeginReplacingSave(sys, save, kSlotBacklog, kEd12FileName);
  if (saved) {
    // The lines overwrite the start of the old file and what lies past them
    // stays, as it did when the file was written in place.
    std::uint32_t written = 0;
    for (const auto& line : sys.editors.send_lines) {
      saved = WriteTextLine(sys, kSlotBacklog, line.data(), kSendLineText, true) == 0;
      if (!saved) break;
      written += WrittenSize(line);
    }
    saved = saved && CopyOldTail(sys, save, written);
    saved = FinishReplacingSave(sys, save, saved);
  }
  if (!saved) ShowSaveFailure(sys, kEd12FileName, save.Reason());
  Beep(sys);
}

}  // namespace kvt

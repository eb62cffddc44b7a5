#include "tools/backlog.h"

#include "platform/file_slots.h"
#include "platform/replacing_save.h"
#include "platform/slot_reader.h"
#include "platform/startup_file.h"

namespace kvt {

void EndBacklogLine(BacklogState& b) {
  const std::uint16_t reused = NextBacklogLine(b.current_line);
  const bool wrapped = reused == 0;
  const bool full = reused == b.oldest_line;
  b.current_line = reused;
  b.write_pos = reused;
  b.store[reused] = 0;
  if (wrapped || full) {
    // The slot being reused held the oldest line (or, on the first wrap,
    // the start of the store): the oldest line is the one after it now.
    b.oldest_line = NextBacklogLine(reused);
    if (b.backlog_mark == reused) b.backlog_mark = b.oldest_line;
  }
}

int BacklogLineLength(const BacklogState& b, std::uint16_t line) {
  int n = 0;
  while (n < kBacklogLineSize && b.store[line + n] != 0) ++n;
  return n;
}

bool BacklogSave(System& sys, const std::uint8_t* name, SaveNotice& failure) {
  ReplacingSave save;
  bool saved = BeginReplacingSave(sys, save, kSlotBacklog, name);
  if (saved) {
    const BacklogState& b = sys.backlog;
    for (std::uint16_t line = b.oldest_line;; line = NextBacklogLine(line)) {
      saved = WriteTextLine(sys, kSlotBacklog, &b.store[line], kBacklogLineSize, true) == 0;
      if (!saved || line == b.current_line) break;
    }
    saved = FinishReplacingSave(sys, save, saved);
  }
  if (!saved) failure = ShowSaveFailure(sys, name, save.Reason());
  return saved;
}

bool BacklogSave(System& sys, const std::uint8_t* name) {
  SaveNotice failure;
  return BacklogSave(sys, name, failure);
}

void BacklogLoad(System& sys) {
  if (OpenStartupFile(sys, kSlotBacklog, kBacklogFileName, kOpenReadWrite) != 0) return;
  // Each byte goes to the store, up to the end of the file, a read error
  // or a Ctrl-Z; what was stored before a read error stays.
  SlotReader file(kSlotBacklog);
  for (SlotByte next = file.Next(sys); next.status == ReadStatus::kByte && next.byte != kSub;
       next = file.Next(sys)) {
    BacklogStore(sys, next.byte);
  }
  FileClose(sys, kSlotBacklog);
}

}  // namespace kvt

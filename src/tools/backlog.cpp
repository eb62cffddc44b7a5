#include "tools/backlog.h"

#include <array>

#include "platform/file_slots.h"
#include "platform/replacing_save.h"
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
  if (OpenStartupFile(sys, kSlotBacklog, kBacklogFileName, 2) != 0) return;
  // Read a block at a time; each byte goes to the store as it would one
  // at a time, up to the end of the file, a read error or a Ctrl-Z.
  std::array<std::uint8_t, 512> block{};
  for (;;) {
    const FileCount read = FileRead(sys, kSlotBacklog, block.data(), block.size());
    if (read.result != 0 || read.count == 0) break;
    bool ended = false;
    for (std::uint16_t i = 0; i < read.count && !ended; ++i) {
      if (block[i] == kSub) {
        ended = true;
      } else {
        BacklogStore(sys, block[i]);
      }
    }
    if (ended || read.count < block.size()) break;
  }
  FileClose(sys, kSlotBacklog);
}

}  // namespace kvt

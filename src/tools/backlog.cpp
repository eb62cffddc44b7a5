#include "tools/backlog.h"

#include <array>

#include "platform/file_slots.h"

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

namespace {

// Closes the file after a failed write. A close that succeeds clears the
// error flags, so the write's flag is set again after it: the cause of the
// failed save stays for the user to look up.
void CloseKeepingErrors(System& sys) {
  std::array<std::uint8_t, kErrorFlagCount>& flags = sys.platform.file_error_flags;
  const std::array<std::uint8_t, kErrorFlagCount> failed = flags;
  FileClose(sys, kSlotBacklog);
  for (std::size_t i = 1; i < flags.size(); ++i) flags[i] |= failed[i];
}

}  // namespace

int BacklogLineLength(const BacklogState& b, std::uint16_t line) {
  int n = 0;
  while (n < kBacklogLineSize && b.store[line + n] != 0) ++n;
  return n;
}

bool BacklogSave(System& sys, const std::uint8_t* name) {
  if (FileCreate(sys, kSlotBacklog, name, 0) != 0) return false;
  const BacklogState& b = sys.backlog;
  for (std::uint16_t line = b.oldest_line;; line = NextBacklogLine(line)) {
    if (WriteTextLine(sys, kSlotBacklog, &b.store[line], kBacklogLineSize, true) != 0) {
      CloseKeepingErrors(sys);
      return false;
    }
    if (line == b.current_line) break;
  }
  return FileClose(sys, kSlotBacklog) == 0;
}

void BacklogLoad(System& sys) {
  if (FileOpen(sys, kSlotBacklog, kBacklogFileName, 2) != 0) return;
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

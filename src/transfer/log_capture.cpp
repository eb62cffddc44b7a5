#include "transfer/log_capture.h"

#include <array>
#include <string_view>

#include "platform/control_codes.h"
#include "platform/file_slots.h"
#include "system/system.h"
#include "widgets/status_line.h"

namespace kvt {

namespace {

std::uint8_t BitOf(CaptureFile file) {
  return file == CaptureFile::kLog ? kLogFileOpen : kDownloadFileOpen;
}

void ClearBit(System& sys, CaptureFile file) {
  sys.terminal.log_open &= static_cast<std::uint8_t>(~BitOf(file));
}

// The position an append starts at in a file just opened: its end, or its
// last byte when that is 1Ah. Returns 0, or 1 when a seek or the read
// failed.
int PositionForAppend(System& sys, int slot) {
  const FilePosition end = FileSeek(sys, slot, kSeekFromEnd, 0);
  if (end.result != 0) return 1;
  if (end.position == 0) return 0;
  const FilePosition last =
      FileSeek(sys, slot, kSeekFromStart, static_cast<std::int32_t>(end.position - 1));
  if (last.result != 0) return 1;
  std::uint8_t byte = 0;
  const FileCount read = FileRead(sys, slot, &byte, 1);
  if (read.result != 0 || read.count != 1) return 1;
  if (byte != kSub) return 0;
  return FileSeek(sys, slot, kSeekFromStart, static_cast<std::int32_t>(last.position)).result;
}

// A capture file that could not take its bytes is closed: the user is told
// which one and why, so a log that stopped is never taken for a quiet line.
void TellCaptureFailed(System& sys, CaptureFile file, std::string_view reason) {
  const std::string_view which =
      file == CaptureFile::kLog ? "log file closed: " : "download file closed: ";
  std::array<char, 160> text{};
  std::size_t n = which.copy(text.data(), text.size());
  if (reason.empty()) reason = "the file could not be written";
  n += reason.copy(text.data() + n, text.size() - n);
  ShowUserNotice(sys, {text.data(), n});
}

}  // namespace

int OpenForAppend(System& sys, int slot, const std::uint8_t* name) {
  if (FileOpen(sys, slot, name, kOpenReadWrite) != 0) return FileCreate(sys, slot, name, 0);
  if (PositionForAppend(sys, slot) == 0) return 0;
  FileClose(sys, slot);
  return 1;
}

int OpenCapture(System& sys, CaptureFile file, const std::uint8_t* name, CaptureOpen how) {
  CloseCapture(sys, file);
  const int slot = CaptureSlot(file);
  const int result =
      how == CaptureOpen::kAppend ? OpenForAppend(sys, slot, name) : FileCreate(sys, slot, name, 0);
  if (result != 0) return 1;
  CaptureBuffer& buffer = CaptureBufferOf(sys, file);
  buffer.count = 0;
  buffer.handle = SlotHandle(sys, slot);
  sys.terminal.log_open |= BitOf(file);
  return 0;
}

int FlushCapture(System& sys, CaptureFile file) {
  CaptureBuffer& buffer = CaptureBufferOf(sys, file);
  const int slot = CaptureSlot(file);
  const std::uint16_t count = buffer.count;
  buffer.count = 0;
  if (count == 0) return 0;
  // The slot holds another file than the one the bytes were kept for: that
  // file was closed behind the capture's back, and what was kept is
  // dropped rather than written into a file it does not belong to.
  // A buffer that no file has claimed yet (the slot was opened without
  // OpenCapture) belongs to the file open now.
  const std::uint16_t handle = SlotHandle(sys, slot);
  if (buffer.handle == 0) buffer.handle = handle;
  if (buffer.handle != handle) {
    buffer.handle = handle;
    return 0;
  }
  const FileCount written = FileWrite(sys, slot, buffer.bytes.data(), count);
  if (written.result == 0 && written.count == count) return 0;
  TellCaptureFailed(sys, file, FileFailureReason(sys));
  FileClose(sys, slot);
  ClearBit(sys, file);
  buffer.handle = 0;
  return 1;
}

int CloseCapture(System& sys, CaptureFile file) {
  const int slot = CaptureSlot(file);
  int result = FlushCapture(sys, file);
  if (SlotHandle(sys, slot) != 0 && FileClose(sys, slot) != 0) {
    TellCaptureFailed(sys, file, FileFailureReason(sys));
    result = 1;
  }
  CaptureBufferOf(sys, file).handle = 0;
  ClearBit(sys, file);
  return result;
}

}  // namespace kvt

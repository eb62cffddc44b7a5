/*
 * Hands out a slot's bytes from one buffer: ReadLine takes each byte through Next, which calls
 * Fill only once next_ has reached filled_. The bytes between those two are read but not yet
 * handed out, so the slot's own position is ahead by that many. GiveBack seeks back over them.
 */
#include "platform/slot_reader.h"

#include "platform/control_codes.h"
#include "platform/file_slots.h"

namespace kvt {

ReadStatus SlotReader::Fill(System& sys) {
  // Only a reader that would read ahead asks what the file is, so one
  // reading a byte at a time makes no DOS call but its reads.
  if (size_ == ReadSize::kBuffer && kind_ == FileKind::kUnknown) {
    kind_ = SlotHoldsDiskFile(sys, slot_) ? FileKind::kDisk : FileKind::kOther;
  }
  const bool whole = size_ == ReadSize::kBuffer && kind_ == FileKind::kDisk;
  const std::uint16_t wanted = whole ? kBufferSize : std::uint16_t{1};
  const FileCount read = FileRead(sys, slot_, buffer_.data(), wanted);
  next_ = 0;
  filled_ = read.count;
  if (read.result != 0) {
    // A count that came with the error is dropped, so next_ equals filled_ and the following Next
    // reads again.
    filled_ = 0;
    return ReadStatus::kFailed;
  }
  return filled_ == 0 ? ReadStatus::kEnd : ReadStatus::kByte;
}

SlotByte SlotReader::Next(System& sys) {
  if (next_ == filled_) {
    const ReadStatus filled = Fill(sys);
    if (filled != ReadStatus::kByte) return {.status = filled};
  }
  const std::uint8_t byte = buffer_[next_++];
  after_cr_ = byte == kCr;
  return {.status = ReadStatus::kByte, .byte = byte};
}

SlotLine SlotReader::ReadLine(System& sys, std::span<std::uint8_t> line, LfRule lf) {
  SlotLine out;
  for (;;) {
    // Tested before a byte is taken, so a full line consumes nothing more; an empty span gives
    // kFull with length 0.
    if (static_cast<std::size_t>(out.length) == line.size()) {
      out.end = LineEnd::kFull;
      return out;
    }
    // Saved before Next, which overwrites after_cr_ with the byte it returns; read afterwards,
    // every LF would look lone.
    const bool follows_cr = after_cr_;
    const SlotByte got = Next(sys);
    if (got.status != ReadStatus::kByte) {
      out.end = got.status == ReadStatus::kEnd ? LineEnd::kEndOfFile : LineEnd::kFailed;
      return out;
    }
    switch (got.byte) {
      case kCr:
        out.end = LineEnd::kCr;
        return out;
      case kSub:
        out.end = LineEnd::kCtrlZ;
        return out;
      case kLf:
        if (lf == LfRule::kSkipped) continue;
        if (!follows_cr) {
          out.end = LineEnd::kLf;
          return out;
        }
        [[fallthrough]];
      default:
        line[static_cast<std::size_t>(out.length++)] = got.byte;
    }
  }
}

int SlotReader::GiveBack(System& sys) {
  // With 1024 bytes read and 10 handed out, ahead is 1014 and the seek goes by -1014.
  const int ahead = filled_ - next_;
  next_ = 0;
  filled_ = 0;
  if (ahead == 0) return 0;
  return FileSeek(sys, slot_, kSeekFromCurrent, -ahead).result;
}

}  // namespace kvt

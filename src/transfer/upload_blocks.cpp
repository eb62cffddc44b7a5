/*
 * Fills the shared block buffer with one upload block at a time and puts it on the line. The
 * protocol field must already hold a block kind, since the start byte, data size, check value and
 * length sent all follow from it. BuildUploadBlock leaves the block in the buffer, so
 * SendBuiltBlock can repeat it until the next build overwrites it.
 */
#include "transfer/upload_blocks.h"

#include <algorithm>

#include "platform/file_slots.h"
#include "serial/transmit.h"
#include "system/system.h"
#include "transfer/block_check.h"
#include "transfer/byte_count.h"
#include "transfer/status_window.h"

namespace kvt {

namespace {

constexpr std::uint8_t kComplementBase = 255;

void WriteBlockStart(TransferState& t, std::uint8_t number) {
  t.block_buffer[0] = t.protocol == kKind1k ? kStx : kSoh;
  t.block_buffer[1] = number;
  // Number and complement add up to 255: block 1 carries 254.
  t.block_buffer[2] = static_cast<std::uint8_t>(kComplementBase - number);
}

// The start position counts from the block's first byte, not from its data, and the fill stops
// before the check value.
void ZeroFill(TransferState& t, int from, int data_bytes) {
  const auto begin = t.block_buffer.begin();
  std::fill(begin + from, begin + kBlockDataOffset + data_bytes, std::uint8_t{0});
}

// The file's next data: one read of a block's data size; fewer bytes than
// asked is the end of the file.
UploadEnd ReadFileData(System& sys, UploadState& u, int data_bytes) {
  TransferState& t = sys.transfer;
  const FileCount got = FileRead(sys, kSlotTransfer, &t.block_buffer[kBlockDataOffset],
                                 static_cast<std::uint16_t>(data_bytes));
  if (got.result != 0) {
    FileClose(sys, kSlotTransfer);
    return UploadEnd::kFileError;
  }
  // A full read leaves the file open even if it took the last byte; only the next read finds the
  // end.
  if (got.count == data_bytes) return UploadEnd::kRunning;
  FileClose(sys, kSlotTransfer);
  u.end_of_file = kLastBlock;
  // For a 256-byte file in 128-byte blocks, the third read gives 0, and the block number returns
  // from 3 to 2.
  if (got.count == 0) {
    // Nothing left for this block: the receiver gets the EOT instead.
    --u.block_number;
    --t.blocks_count;
    u.lone_eot = true;
    return UploadEnd::kRunning;
  }
  // With 44 bytes read for a 128-byte block, positions 47 to 130 become zero.
  ZeroFill(t, kBlockDataOffset + got.count, data_bytes);
  return UploadEnd::kRunning;
}

}  // namespace

int OpenUploadFile(System& sys) {
  return FileOpen(sys, kSlotTransfer, sys.platform.current_file_name.name.data(), kOpenRead);
}

UploadEnd BuildUploadBlock(System& sys, UploadState& u) {
  TransferState& t = sys.transfer;
  ++u.block_number;
  ++t.blocks_count;
  u.lone_eot = false;
  const int data_bytes = BlockDataBytes(t.protocol);
  if (t.batch_phase == kBatchHeader) {
    // Block 0 holds the header text the start wrote, then zero fill.
    WriteBlockStart(t, 0);
    ZeroFill(t, t.header_end, data_bytes);
    // Acknowledged in the send machine sets this back to kDataRemains and the block number to 0,
    // so the file's data starts with block 1.
    u.end_of_file = kLastBlock;
  } else {
    WriteBlockStart(t, u.block_number);
    const UploadEnd read = ReadFileData(sys, u, data_bytes);
    if (read != UploadEnd::kRunning || u.lone_eot) return read;
  }
  WriteBlockCheck(t);
  // A padded last block counts in full: 44 bytes of data add 128.
  AddToByteCount(t.byte_count, static_cast<std::uint16_t>(data_bytes));
  if (t.protocol == kKindChecksum) ShowByteCount(sys);
  return UploadEnd::kRunning;
}

void BuildEmptyHeaderBlock(System& sys) {
  TransferState& t = sys.transfer;
  // Data blocks may have left the 1024-byte kind here; the CRC kind makes the start byte, check
  // and sent length those of a 133-byte block.
  t.protocol = kKindCrc;
  WriteBlockStart(t, 0);
  ZeroFill(t, kBlockDataOffset, kShortData);
  WriteBlockCheck(t);
}

void SendBuiltBlock(System& sys) {
  const TransferState& t = sys.transfer;
  const auto size = static_cast<std::size_t>(WholeBlockSize(t.protocol));
  SendRawBytes(sys, std::span(t.block_buffer).first(size));
}

}  // namespace kvt

// The steps of the binary download once a whole block is in the buffer:
// its header bytes, its number and its check, then block 0 of a YMODEM
// file or a data block written to the file; and the retry after a timeout
// or a rejected block.
#include "console/beep.h"
#include "platform/file_slots.h"
#include "platform/timers.h"
#include "serial/transmit.h"
#include "system/system.h"
#include "transfer/block_check.h"
#include "transfer/byte_count.h"
#include "transfer/download_run.h"
#include "transfer/flow_suspend.h"
#include "transfer/header_block.h"
#include "transfer/status_window.h"
#include "transfer/transfer_state.h"

namespace kvt {

namespace {

constexpr int kComplementSum = 255;

void EmptyBlock(System& sys, DownloadRun& run) {
  sys.transfer.block_fill = 0;
  run.idle_polls = 0;
  StartSecondsTimer(sys.platform.seconds_timer_a, kInactivitySeconds);
}

void End(DownloadRun& run, DownloadEnd why) {
  EndDownloadAs(run, why);
}

// The repeat of the block taken last: its ACK was lost. Acknowledged again,
// not written.
void TakeRepeat(System& sys, DownloadRun& run) {
  TransferState& t = sys.transfer;
  if (t.duplicate_count >= kRetryLimit) {
    End(run, DownloadEnd::kTooManyRepeats);
    return;
  }
  t.error_count = 0;
  SendByte(sys, kAck);
  // A block 0 sent again missed its "C" as well: the data is asked for anew.
  if (t.batch_phase == kBatchData && run.expected_block == 1) SendByte(sys, kStartCrc);
  ++t.duplicate_count;
  ShowErrorCount(sys);
  EmptyBlock(sys, run);
}

// The block's data size cut so the byte count does not pass the length
// block 0 announced; once the count has reached it, later blocks have
// size 0.
void AddWithTrimming(TransferState& t) {
  const ByteCount old = t.byte_count;
  AddToByteCount(t.byte_count, t.block_data_size);
  if (t.batch_phase == kBatchNone || t.header_incomplete != 0) return;
  const std::uint64_t before = ByteCountValue(old);
  const std::uint64_t length = ByteCountValue(t.announced_length);
  if (before + t.block_data_size <= length) return;
  t.block_data_size = static_cast<std::uint16_t>(before >= length ? 0 : length - before);
  t.last_block_trimmed = 1;
  t.byte_count = old;
  AddToByteCount(t.byte_count, t.block_data_size);
}

// The file takes no more of the sender's data: it is told at once with
// four CAN instead of waiting for an answer to its block, and the file
// stays as far as it came (a damaged streamed file is still deleted).
[[gnu::noinline]] void FailDataBlock(System& sys, DownloadRun& run, bool beyond_length) {
  if (!beyond_length) KeepFailure(sys, run);
  ShowTransferState(sys, kFileAbnormality);
  SendCancel(sys);
  run.hold_message = true;
  End(run, beyond_length ? DownloadEnd::kBeyondLength : DownloadEnd::kWriteFailed);
}

// A data block: counted, trimmed to the announced length, written with one
// write, shown and acknowledged.
void TakeDataBlock(System& sys, DownloadRun& run) {
  TransferState& t = sys.transfer;
  t.block_data_size = static_cast<std::uint16_t>(BlockDataBytes(t.protocol));
  AddWithTrimming(t);
  const std::uint16_t size = t.block_data_size;
  const FileCount written =
      size == 0 ? FileCount{}
                : FileWrite(sys, kSlotTransfer, t.block_buffer.data() + kBlockDataOffset, size);
  if (written.result != 0 || written.count != size) {
    FailDataBlock(sys, run, size == 0);
    return;
  }
  ++run.expected_block;
  ++t.blocks_count;
  ShowByteCount(sys);
  ShowBlocksCount(sys);
  t.error_count = 0;
  ShowErrorCount(sys);
  if (t.streaming == 0) {
    FlushReceived(sys);
    SendByte(sys, kAck);
  }
  t.duplicate_count = 0;
  EmptyBlock(sys, run);
}

// A YMODEM-G block that failed a check: shown, and in a file written all
// the same (the file is deleted at its end); in block 0 the end.
void TakeDamagedBlock(System& sys, DownloadRun& run) {
  ShowTransferState(sys, kDataError);
  if (sys.transfer.batch_phase == kBatchHeader) {
    run.hold_message = true;
    End(run, DownloadEnd::kDataError);
    return;
  }
  run.damaged_file = true;
  TakeDataBlock(sys, run);
}

// Block 0: the name, length and date of the next file, or the end of the
// batch. The file is opened and its data asked for.
void TakeHeaderBlock(System& sys, DownloadRun& run) {
  TransferState& t = sys.transfer;
  const int result = ParseHeaderBlock(sys);
  if (result == kHeaderNoName) {
    // An empty name ends the batch; the sender waits to hear it was taken.
    const bool end_of_batch = t.block_buffer[kBlockDataOffset] == 0;
    if (end_of_batch) SendByte(sys, kAck);
    End(run, !end_of_batch          ? DownloadEnd::kNameTooLong
             : run.files_taken != 0 ? DownloadEnd::kFileComplete
                                    : DownloadEnd::kNoFile);
    return;
  }
  t.header_incomplete = result == kHeaderIncomplete ? 1 : 0;
  ShowAnnouncedLength(sys);
  t.protocol = kKind1k;
  t.batch_phase = kBatchData;
  if (!OpenFileOrGiveUp(sys, run)) return;
  run.expected_block = 1;
  t.error_count = 0;
  ShowFileRows(sys);
  SendStartCharacter(sys, run);
}

}  // namespace

void TakeCompleteBlock(System& sys, DownloadRun& run) {
  TransferState& t = sys.transfer;
  if (run.cancel_requested) {
    CancelDownload(sys, run);
    return;
  }
  run.block_seen = true;
  const std::uint8_t* block = t.block_buffer.data();
  const bool streaming = t.streaming != 0;
  if ((block[0] != kSoh && block[0] != kStx) || block[1] + block[2] != kComplementSum) {
    if (streaming) {
      TakeDamagedBlock(sys, run);
    } else {
      RetryBlock(sys, run, false);
    }
    return;
  }
  if (block[1] != run.expected_block) {
    if (streaming) {
      TakeDamagedBlock(sys, run);
    } else if (block[1] == static_cast<std::uint8_t>(run.expected_block - 1)) {
      TakeRepeat(sys, run);
    } else {
      End(run, DownloadEnd::kOutOfStep);  // nothing more can be right
    }
    return;
  }
  if (!BlockCheckMatches(t)) {
    if (streaming) {
      TakeDamagedBlock(sys, run);
    } else {
      RetryBlock(sys, run, false);
    }
    return;
  }
  if (t.batch_phase == kBatchHeader) {
    TakeHeaderBlock(sys, run);
  } else {
    TakeDataBlock(sys, run);
  }
}

void RetryBlock(System& sys, DownloadRun& run, bool timed_out) {
  TransferState& t = sys.transfer;
  if (t.streaming != 0) {
    End(run, DownloadEnd::kTimedOut);
    return;
  }
  if (run.cancel_requested) {
    CancelDownload(sys, run);
    return;
  }
  if (run.eot_refused) {
    // The sender has stopped repeating the EOT of its short file: it is
    // told the file failed.
    SendCancel(sys);
    End(run, DownloadEnd::kShort);
    return;
  }
  StartSecondsTimer(sys.platform.seconds_timer_a, kInactivitySeconds);
  if (t.error_count >= kRetryLimit) {
    End(run, timed_out ? DownloadEnd::kTimedOut : DownloadEnd::kTooManyErrors);
    return;
  }
  ++t.error_count;
  ShowErrorCount(sys);
  Beep(sys);
  if (!run.block_seen) {
    SendStartCharacter(sys, run);
    return;
  }
  FlushReceived(sys);
  SendByte(sys, kNak);
  EmptyBlock(sys, run);
}

void SendCancel(System& sys) {
  for (int i = 0; i < 4; ++i) SendByte(sys, kCan);
}

void CancelDownload(System& sys, DownloadRun& run) {
  SendCancel(sys);
  ShowTransferState(sys, kWorkDiscontinued);
  run.hold_message = true;
  End(run, DownloadEnd::kCancelled);
}

bool FileEndsShort(const System& sys) {
  const TransferState& t = sys.transfer;
  return t.header_incomplete == 0 &&
         ByteCountValue(t.byte_count) < ByteCountValue(t.announced_length);
}

void RefuseEot(System& sys, DownloadRun& run) {
  TransferState& t = sys.transfer;
  if (run.damaged_file) {
    // The sender would count a streamed file with a bad block as sent.
    SendCancel(sys);
    End(run, DownloadEnd::kDataError);
    return;
  }
  run.eot_refused = true;
  // A streaming sender does not send its EOT again; another sender is given
  // as many tries as a block before it is told to stop.
  if (t.streaming != 0 || t.error_count >= kRetryLimit) {
    SendCancel(sys);
    End(run, DownloadEnd::kShort);
    return;
  }
  ++t.error_count;
  ShowErrorCount(sys);
  SendByte(sys, kNak);
  EmptyBlock(sys, run);
}

}  // namespace kvt

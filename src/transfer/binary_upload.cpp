#include "transfer/binary_upload.h"

#include "console/screen.h"
#include "console/terminal_output.h"
#include "platform/file_slots.h"
#include "serial/transmit.h"
#include "system/system.h"
#include "tools/file_name_check.h"
#include "tools/file_name_prompt.h"
#include "transfer/flow_suspend.h"
#include "transfer/header_block.h"
#include "transfer/protocol_menu.h"
#include "transfer/status_window.h"
#include "transfer/transfer_messages.h"
#include "transfer/transfer_outcome.h"
#include "transfer/upload_blocks.h"
#include "transfer/upload_machine.h"
#include "widgets/dialogs.h"

namespace kvt {

namespace {

constexpr int kCancelBytes = 4;
// The largest files the block sizes can number: the upper 16-bit half of
// the size may be at most 127 with 128-byte blocks, 1023 with 1024-byte
// blocks.
constexpr std::uint32_t kShortBlocksSizeLimit = std::uint32_t{128} << 16;
constexpr std::uint32_t kLongBlocksSizeLimit = std::uint32_t{1024} << 16;

// The protocol chosen becomes the block kind and the batch settings the
// window title and the start character follow.
void SetUpKind(TransferState& t, UploadState& u) {
  t.last_block_trimmed = 0;
  u.header_acknowledged = false;
  if (t.protocol < kProtocolYmodem) {
    t.batch_phase = kBatchNone;
    t.streaming = 0;
    return;
  }
  t.streaming = t.protocol == kProtocolYmodemG ? 1 : 0;
  t.batch_phase = kBatchHeader;
  t.protocol = kKind1k;
  t.header_incomplete = 1;
  u.stream = StreamState::kAwaitFirstG;
}

// The name must be a DOS name; the file must open, show its size and close.
UploadEnd LearnFileSize(System& sys, UploadState& u) {
  const NameAnalysis name =
      AnalyseName(sys, sys.platform.current_file_name.name.data(), kFileNameBufferSize);
  if (!NameFitsDos(name)) {
    u.end_reason = "not a DOS file name";
    return UploadEnd::kDiscontinue;
  }
  if (OpenUploadFile(sys) != 0) return UploadEnd::kFileError;
  const FilePosition end = FileSeek(sys, kSlotTransfer, kSeekFromEnd, 0);
  if (end.result != 0) {
    FileClose(sys, kSlotTransfer);
    return UploadEnd::kFileError;
  }
  if (FileClose(sys, kSlotTransfer) != 0) return UploadEnd::kFileError;
  u.file_size = end.position;
  return UploadEnd::kRunning;
}

// Files too large for the block numbering are refused; the total counts
// blocks of the kind (it wraps for the very largest, and is only shown).
UploadEnd CountBlocks(const TransferState& t, UploadState& u) {
  const bool long_blocks = t.protocol == kKind1k;
  const std::uint32_t limit = long_blocks ? kLongBlocksSizeLimit : kShortBlocksSizeLimit;
  if (u.file_size >= limit) {
    u.end_reason = "too large for the protocol";
    return UploadEnd::kDiscontinue;
  }
  const std::uint32_t data = long_blocks ? kLongData : kShortData;
  u.total_blocks = static_cast<std::uint16_t>((u.file_size + data - 1) / data);
  return UploadEnd::kRunning;
}

// YMODEM sends block 0 first, as a 128-byte CRC block; XMODEM opens the
// file for its first data block.
UploadEnd PrepareFirstBlock(System& sys, UploadState& u) {
  TransferState& t = sys.transfer;
  if (t.batch_phase == kBatchHeader) {
    ++u.total_blocks;
    if (BuildHeaderBlock(sys) != 0) return UploadEnd::kFileError;
    t.protocol = kKindCrc;
    ShowTotalBlocks(sys, u.total_blocks);
    return UploadEnd::kRunning;
  }
  ShowTotalBlocks(sys, u.total_blocks);
  if (OpenUploadFile(sys) != 0) return UploadEnd::kFileError;
  return UploadEnd::kRunning;
}

// The window, the file's size and the first block; a receiver whose start
// character was already waiting gets that block at once.
UploadEnd StartUpload(System& sys, UploadState& u) {
  TransferState& t = sys.transfer;
  SetUpKind(t, u);
  OpenTransferStatusWindow(sys, TransferDirection::kUpload);
  t.start_seen = 0;
  FlushReceived(sys);
  UploadEnd step = LearnFileSize(sys, u);
  if (step == UploadEnd::kRunning) step = CountBlocks(t, u);
  if (step == UploadEnd::kRunning) step = PrepareFirstBlock(sys, u);
  if (step != UploadEnd::kRunning) return step;
  SuspendFlowControl(sys);
  ShowTransferFileName(sys);
  ShowBlocksCount(sys);
  ShowErrorCount(sys);
  u.start_now = t.start_seen != 0 ? StartNow::kSendNow : StartNow::kWait;
  t.start_seen = 0;
  u.end_of_file = kDataRemains;
  u.block_number = 0;
  u.first_response = false;
  u.response_limit = kFirstRequestSeconds;
  return OfferNextBlock(sys, u);
}

void CloseFileIfOpen(System& sys) {
  if (SlotHandle(sys, kSlotTransfer) != 0) FileClose(sys, kSlotTransfer);
}

void ClearBatch(TransferState& t) {
  t.batch_phase = kBatchNone;
  t.header_incomplete = 0;
}

// The end of an upload that went, or that was given up on the line.
void EndUpload(System& sys) {
  CloseTransferStatusWindow(sys);
  ApplyTransmitThrottle(sys);
  CloseFileIfOpen(sys);
  RestoreFlowControl(sys);
  ClearBatch(sys.transfer);
}

// Given up: the far side's last words are collected and dropped, then four
// CAN tell the receiver to stop.
void CancelUpload(System& sys) {
  ShowTransferState(sys, kWorkDiscontinued);
  DrainAfterTransfer(sys);
  for (int i = 0; i < kCancelBytes; ++i) SendRawByte(sys, kCan);
  EndUpload(sys);
}

// The upload cannot begin or go on for its file: the message, then what
// the far side sent meanwhile is shown on the terminal. No CAN.
void AbandonUpload(System& sys, const std::uint8_t* message) {
  ShowTransferState(sys, message);
  DrainAfterTransfer(sys);
  CloseTransferStatusWindow(sys);
  PrintString(sys, sys.transfer.block_buffer.data());
  ShowCursor(sys);
  CloseFileIfOpen(sys);
  RestoreFlowControl(sys);
  ClearBatch(sys.transfer);
}

// How the upload ended, kept and shown once its window has closed.
void ReportUpload(System& sys, const UploadState& u, UploadEnd end) {
  if ((end == UploadEnd::kComplete || end == UploadEnd::kRunning) && u.file_confirmed) {
    ReportTransferComplete(sys, TransferDirection::kUpload, u.file_size);
  } else if (end == UploadEnd::kFileError) {
    const std::string_view reason = FileFailureReason(sys);
    ReportTransferDiscontinued(sys, TransferDirection::kUpload,
                               reason.empty() ? "the file could not be read" : reason);
  } else {
    ReportTransferDiscontinued(sys, TransferDirection::kUpload, u.end_reason);
  }
}

void FinishUpload(System& sys, const UploadState& u, UploadEnd end) {
  ReportUpload(sys, u, end);
  switch (end) {
    case UploadEnd::kRunning:
    case UploadEnd::kComplete:
      EndUpload(sys);
      return;
    case UploadEnd::kCancel:
      CancelUpload(sys);
      return;
    case UploadEnd::kDiscontinue:
      AbandonUpload(sys, kWorkDiscontinued);
      return;
    case UploadEnd::kFileError:
      AbandonUpload(sys, kFileAbnormality);
      return;
  }
}

}  // namespace

void BinaryUpload(System& sys) {
  TransferState& t = sys.transfer;
  ResetTransferState(t);
  t.batch_phase = kBatchNone;
  t.streaming = 0;
  SaveScreen(sys);
  const std::uint8_t protocol = ProtocolMenu(sys, kUploadTitle);
  RestoreScreen(sys);
  if (protocol == 0) return;
  SaveScreen(sys);
  SetWindow(sys, kMessageShape, kQuestionFrameColour, kFileNameTitle);
  MessageWindow(sys);
  const int named = PromptFileName(sys, FileNameKind::kBinaryUpload);
  RestoreScreen(sys);
  if (named == 0) return;
  SaveScreen(sys);
  ChooseProtocol(t, protocol);
  t.show_duplicates = 0;
  RunBinaryUpload(sys);
}

void RunBinaryUpload(System& sys) {
  TransferState& t = sys.transfer;
  // The counters start again for each upload; whether row 6 shows the
  // duplicate count is the caller's choice.
  const std::uint8_t show_duplicates = t.show_duplicates;
  ResetTransferState(t);
  t.show_duplicates = show_duplicates;
  UploadState u;
  UploadEnd end = StartUpload(sys, u);
  if (end == UploadEnd::kRunning) end = WaitForResponses(sys, u);
  FinishUpload(sys, u, end);
}

}  // namespace kvt

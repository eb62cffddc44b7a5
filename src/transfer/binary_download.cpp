#include "transfer/binary_download.h"

#include "console/keyboard.h"
#include "console/screen.h"
#include "console/terminal_output.h"
#include "platform/control_codes.h"
#include "platform/file_slots.h"
#include "platform/timers.h"
#include "serial/transmit.h"
#include "serial/uart_driver.h"
#include "system/system.h"
#include "tools/file_name_prompt.h"
#include "transfer/block_check.h"
#include "transfer/byte_count.h"
#include "transfer/download_file.h"
#include "transfer/download_run.h"
#include "transfer/flow_suspend.h"
#include "transfer/header_block.h"
#include "transfer/protocol_menu.h"
#include "transfer/received_name.h"
#include "transfer/status_window.h"
#include "transfer/transfer_messages.h"
#include "transfer/transfer_outcome.h"
#include "transfer/transfer_state.h"
#include "widgets/dialogs.h"

namespace kvt {

namespace {

// Clock ticks (about 1.1 s) the download waits before its first start
// character, and twice between the files of a YMODEM-G batch.
constexpr int kSettleTicks = 20;
// Looks at an empty ring before a block counts as whole: trailing noise
// still joins the block it follows.
constexpr std::uint8_t kIdlePollsBeforeCheck = 4;
// Bytes taken between two looks at the keyboard, at most.
constexpr int kBytesPerTurn = kReceiveRingSize;

// What a turn of the receive loop did: took bytes or acted, looked at an
// empty ring that may still fill at once, or found nothing to do.
enum class Turn : std::uint8_t { kWorked, kLookAgain, kNothing };

// The start character itself, and the block buffer emptied for the block
// it asks for, with the inactivity limit started.
void SendStartByte(System& sys, DownloadRun& run) {
  TransferState& t = sys.transfer;
  run.block_seen = false;
  if (t.protocol == kKindChecksum) {
    SendByte(sys, kNak);
  } else if (t.streaming != 0) {
    SendByte(sys, kStartStreaming);
  } else {
    if (t.batch_phase == kBatchData) SendByte(sys, kAck);  // block 0 taken
    SendByte(sys, kStartCrc);
  }
  t.block_fill = 0;
  run.idle_polls = 0;
  StartSecondsTimer(sys.platform.seconds_timer_a, kInactivitySeconds);
}

// The repeat of an EOT already acknowledged, a plain EOT ending XMODEM,
// or the end of a YMODEM file.
void TakeEot(System& sys, DownloadRun& run) {
  TransferState& t = sys.transfer;
  if (t.batch_phase == kBatchData && (run.damaged_file || FileEndsShort(sys))) {
    RefuseEot(sys, run);
    return;
  }
  t.error_count = 0;
  SendByte(sys, kAck);
  switch (t.batch_phase) {
    case kBatchNone:
      EndDownloadAs(run, DownloadEnd::kFileComplete);
      break;
    case kBatchHeader:
      SendStartCharacter(sys, run);
      break;
    default:
      EndYmodemFile(sys, run);
      break;
  }
}

// The first byte of a block says its size: SOH 128 data bytes, STX 1024
// (checksum blocks keep theirs); an EOT may end the file.
[[gnu::noinline]] void TakeFirstByte(System& sys, DownloadRun& run, std::uint8_t b) {
  TransferState& t = sys.transfer;
  if (t.protocol == kKindCrc && b != kSoh) {
    t.protocol = kKind1k;
  } else if (t.protocol == kKind1k && b != kStx) {
    t.protocol = kKindCrc;
  }
  run.whole_block = static_cast<std::uint16_t>(WholeBlockSize(t.protocol));
  if (b != kEot) return;
  // A block whose SOH or STX was lost starts with its number, and block 4
  // would read as an EOT: the file ends only when nothing follows.
  run.eot_pending = true;
  run.eot_quiet_ticks = 0;
  run.eot_hundredths = sys.host.dos.Time().hundredths;
}

// Stores the byte in the block buffer (dropped when it is full); the
// inactivity limit counts from here. A second byte makes a leading EOT an
// ordinary block.
[[gnu::always_inline]] inline void StoreByte(System& sys, DownloadRun& run, std::uint8_t b) {
  TransferState& t = sys.transfer;
  const std::uint16_t fill = t.block_fill;
  sys.platform.seconds_timer_a.counter = 0;
  run.idle_polls = 0;
  if (fill == kBlockBufferSize) return;
  t.block_buffer[fill] = b;
  t.block_fill = static_cast<std::uint16_t>(fill + 1);
  if (fill == 1) run.eot_pending = false;
  if (fill == 0) TakeFirstByte(sys, run, b);
}

// Bytes past the first two of a block need only storing: as many as the
// ring holds, up to the buffer's fill limit, come in one copy. How many (0:
// nothing arrived); -1 when the next byte is one StoreByte must see.
int StoreRun(System& sys, DownloadRun& run, int fill_limit, int most) {
  TransferState& t = sys.transfer;
  const int fill = t.block_fill;
  const int room = std::min(fill_limit, kBlockBufferSize) - fill;
  if (fill < 2 || room <= 0) return -1;
  const std::size_t n =
      ReadReceivedBytes(sys, std::span(&t.block_buffer[static_cast<std::size_t>(fill)],
                                       static_cast<std::size_t>(std::min(room, most))));
  if (n == 0) return 0;
  t.block_fill = static_cast<std::uint16_t>(fill + static_cast<int>(n));
  sys.platform.seconds_timer_a.counter = 0;
  run.idle_polls = 0;
  return static_cast<int>(n);
}

// How many clock ticks the line must stay quiet after an EOT before it
// counts: longer than any pause within a block, even through adapters that
// hand bytes over in bursts.
constexpr std::uint8_t kEotQuietTicks = 2;

// An EOT that came alone ends the file once the line has stayed quiet.
Turn LoneEotTurn(System& sys, DownloadRun& run) {
  const std::uint8_t now = sys.host.dos.Time().hundredths;
  if (now != run.eot_hundredths) {
    run.eot_hundredths = now;
    ++run.eot_quiet_ticks;
  }
  if (run.eot_quiet_ticks < kEotQuietTicks) return Turn::kNothing;
  run.eot_pending = false;
  sys.transfer.block_fill = 0;
  if (run.cancel_requested) {
    CancelDownload(sys, run);
  } else {
    TakeEot(sys, run);
  }
  return Turn::kWorked;
}

// ESC with nothing arriving ends the download at once; while a block
// arrives it is let finish first.
void PollKey(System& sys, DownloadRun& run) {
  if (ReadKey(sys) != kEsc) return;
  if (sys.transfer.block_fill == 0) {
    CancelDownload(sys, run);
    return;
  }
  run.cancel_requested = true;
  ShowTransferState(sys, kDiscontinuanceSelected);
  run.idle_polls = 0;
}

// No byte came: the inactivity limit advances, and its expiry retries. A
// sender that has gone is not waited for: the download ends as after the
// last retry.
Turn AdvanceTimer(System& sys, DownloadRun& run) {
  if (PeerGone(sys, run.peer)) {
    EndDownloadAs(run, DownloadEnd::kSenderGone);
    return Turn::kWorked;
  }
  SecondsTimer& timer = sys.platform.seconds_timer_a;
  PollSecondsTimer(sys, timer);
  if (timer.expired == 0) return Turn::kNothing;
  RetryBlock(sys, run, true);
  return Turn::kWorked;
}

// Two CAN where a block should start: the sender has given up.
bool SenderCancelled(const TransferState& t) {
  return t.block_fill >= 2 && t.block_buffer[0] == kCan && t.block_buffer[1] == kCan;
}

// The ring stayed empty with a block not yet whole: the sender may have
// cancelled, else the inactivity limit runs on.
Turn WaitForMore(System& sys, DownloadRun& run) {
  if (SenderCancelled(sys.transfer)) {
    EndDownloadAs(run, DownloadEnd::kSenderCancelled);
    return Turn::kWorked;
  }
  return AdvanceTimer(sys, run);
}

// With acknowledgements (and for every block 0): a block is whole once its
// bytes are in and the ring has stayed empty for a few looks.
Turn AcknowledgedTurn(System& sys, DownloadRun& run) {
  int taken = 0;
  while (taken < kBytesPerTurn) {
    const int stored = StoreRun(sys, run, kBlockBufferSize, kBytesPerTurn - taken);
    if (stored == 0) break;
    if (stored > 0) {
      taken += stored;
      continue;
    }
    const std::optional<std::uint8_t> got = ReadReceived(sys);
    if (!got) break;
    ++taken;
    StoreByte(sys, run, *got);
  }
  if (taken != 0) return Turn::kWorked;
  if (run.eot_pending) return LoneEotTurn(sys, run);
  if (run.idle_polls < kIdlePollsBeforeCheck) ++run.idle_polls;
  if (run.idle_polls < kIdlePollsBeforeCheck) return Turn::kLookAgain;
  if (sys.transfer.block_fill >= run.whole_block) {
    TakeCompleteBlock(sys, run);
    return Turn::kWorked;
  }
  return WaitForMore(sys, run);
}

// YMODEM-G data: a block is taken the moment its last byte is in, so the
// receiver keeps up with a sender that does not wait.
Turn StreamingTurn(System& sys, DownloadRun& run) {
  TransferState& t = sys.transfer;
  int taken = 0;
  while (taken < kBytesPerTurn) {
    if (t.block_fill >= run.whole_block) {
      TakeCompleteBlock(sys, run);
      if (run.stage != DownloadStage::kReceiving || t.batch_phase != kBatchData) {
        return Turn::kWorked;
      }
      continue;
    }
    const int stored = StoreRun(sys, run, run.whole_block, kBytesPerTurn - taken);
    if (stored == 0) break;
    if (stored > 0) {
      taken += stored;
      continue;
    }
    const std::optional<std::uint8_t> got = ReadReceived(sys);
    if (!got) break;
    ++taken;
    StoreByte(sys, run, *got);
  }
  if (taken != 0) return Turn::kWorked;
  if (run.eot_pending) return LoneEotTurn(sys, run);
  return WaitForMore(sys, run);
}

void ReceiveLoop(System& sys, DownloadRun& run) {
  host::Machine& machine = sys.host.machine;
  while (run.stage == DownloadStage::kReceiving) {
    PollKey(sys, run);
    if (run.stage != DownloadStage::kReceiving) break;
    const TransferState& t = sys.transfer;
    const Turn turn = t.streaming != 0 && t.batch_phase == kBatchData ? StreamingTurn(sys, run)
                                                                      : AcknowledgedTurn(sys, run);
    KickTransmitter(sys);
    if (turn == Turn::kWorked) {
      machine.MarkProgress();
    } else if (turn == Turn::kNothing) {
      machine.Idle();
    }
  }
}

// The end of every path but a failed open: the window closed, the line's
// flow control back, the file dated (YMODEM) and closed.
void EndDownload(System& sys, const DownloadRun& run) {
  TransferState& t = sys.transfer;
  if (run.hold_message) WaitTicks(sys, kMessageTicks);
  CloseTransferStatusWindow(sys);
  ApplyTransmitThrottle(sys);
  RestoreFlowControl(sys);
  if (t.batch_phase == kBatchNone) {
    FileClose(sys, kSlotTransfer);
  } else if (t.batch_phase == kBatchData) {
    // Only a file that holds all its sender announced has the sender's
    // time: a partial one is not passed off as whole.
    if (t.header_incomplete == 0 && !run.damaged_file && !run.eot_refused && !FileEndsShort(sys)) {
      SetFileTimeFromHeader(sys);
    }
    FileClose(sys, kSlotTransfer);
    // A streamed file with a bad block is never left behind as if whole,
    // however the download ends.
    if (run.damaged_file) FileDelete(sys, sys.platform.current_file_name.name.data());
  }
  t.batch_phase = kBatchNone;
  t.header_incomplete = 0;
}

}  // namespace

void ShowFileRows(System& sys) {
  ShowTransferFileName(sys);
  ShowBlocksCount(sys);
  ShowErrorCount(sys);
}

void SendStartCharacter(System& sys, DownloadRun& run) {
  FlushReceived(sys);
  SendStartByte(sys, run);
}

void EndYmodemFile(System& sys, DownloadRun& run) {
  TransferState& t = sys.transfer;
  // A damaged or short file never comes here (RefuseEot).
  if (t.header_incomplete == 0) SetFileTimeFromHeader(sys);
  FileClose(sys, kSlotTransfer);
  ReportTransferComplete(sys, TransferDirection::kDownload, ByteCountValue(t.byte_count));
  ++run.files_taken;
  ResetTransferState(t);
  t.batch_phase = kBatchHeader;
  t.protocol = kKindCrc;
  run.whole_block = static_cast<std::uint16_t>(WholeBlockSize(t.protocol));
  if (t.streaming != 0) WaitTicks(sys, kSettleTicks);
  run.expected_block = 0;
  if (t.streaming != 0) WaitTicks(sys, kSettleTicks);
  // What came meanwhile stays: a streaming sender may send the next block
  // 0 before it is asked for.
  SendStartByte(sys, run);
}

bool OpenFileOrGiveUp(System& sys, DownloadRun& run) {
  TransferState& t = sys.transfer;
  DownloadFileOutcome outcome = DownloadFileOutcome::kRefused;
  if (t.batch_phase == kBatchNone || ReduceReceivedName(sys)) outcome = OpenDownloadFile(sys);
  switch (outcome) {
    case DownloadFileOutcome::kCreated:
      return true;
    case DownloadFileOutcome::kRefused:
      run.end = DownloadEnd::kNameRefused;
      break;
    case DownloadFileOutcome::kNamedLikeBackup:
      run.end = DownloadEnd::kNamedLikeBackup;
      break;
    case DownloadFileOutcome::kNotMovedAside:
      run.end = DownloadEnd::kNotMovedAside;
      break;
    case DownloadFileOutcome::kFileError:
      KeepFailure(sys, run);
      run.end = DownloadEnd::kCreateFailed;
      break;
  }
  ShowTransferState(
      sys, outcome == DownloadFileOutcome::kFileError ? kFileAbnormality : kWorkDiscontinued);
  DrainAfterTransfer(sys);
  CloseTransferStatusWindow(sys);
  PrintString(sys, t.block_buffer.data());
  ShowCursor(sys);
  RestoreFlowControl(sys);
  t.batch_phase = kBatchNone;
  t.header_incomplete = 0;
  run.stage = DownloadStage::kOpenFailed;
  return false;
}

void BinaryDownload(System& sys) {
  TransferState& t = sys.transfer;
  ResetTransferState(t);
  SaveScreen(sys);
  const std::uint8_t protocol = ProtocolMenu(sys, kDownloadTitle);
  if (protocol == 0) {
    RestoreScreen(sys);
    return;
  }
  ChooseProtocol(t, protocol);
  if (t.batch_phase == kBatchNone) {
    SetWindow(sys, kMessageShape, kQuestionFrameColour, kFileNameTitle);
    MessageWindow(sys);
    if (PromptFileName(sys, FileNameKind::kBinaryDownload) == 0) {
      RestoreScreen(sys);
      return;
    }
  }
  // The status window goes over the screen as it was before the menu.
  RestoreScreen(sys);
  SaveScreen(sys);
  RunBinaryDownload(sys);
}

void RunBinaryDownload(System& sys) {
  TransferState& t = sys.transfer;
  ResetTransferState(t);
  if (t.protocol >= kProtocolYmodem) t.protocol = kKindCrc;
  OpenTransferStatusWindow(sys, TransferDirection::kDownload);
  DownloadRun run;
  if (t.batch_phase == kBatchNone && !OpenFileOrGiveUp(sys, run)) {
    ReportDownloadEnd(sys, run, kBatchNone);
    return;
  }
  SuspendFlowControl(sys);
  run.expected_block = t.batch_phase == kBatchNone ? 1 : 0;
  run.whole_block = static_cast<std::uint16_t>(WholeBlockSize(t.protocol));
  t.error_count = 0;
  if (t.batch_phase == kBatchNone) ShowFileRows(sys);
  WaitTicks(sys, kSettleTicks);
  SendStartCharacter(sys, run);
  ReceiveLoop(sys, run);
  const std::uint8_t phase = t.batch_phase;
  if (run.stage == DownloadStage::kEnded) EndDownload(sys, run);
  ReportDownloadEnd(sys, run, phase);
}

}  // namespace kvt

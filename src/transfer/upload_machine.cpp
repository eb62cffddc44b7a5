#include "transfer/upload_machine.h"

#include "console/beep.h"
#include "console/keyboard.h"
#include "platform/control_codes.h"
#include "platform/timers.h"
#include "serial/transmit.h"
#include "serial/uart_driver.h"
#include "system/system.h"
#include "transfer/flow_suspend.h"
#include "transfer/status_window.h"
#include "transfer/upload_blocks.h"

namespace kvt {

namespace {

SecondsTimer& ResponseTimer(System& sys) {
  return sys.platform.seconds_timer_a;
}

// What a YMODEM receiver sends to ask for the next block 0.
std::uint8_t HeaderRequest(const TransferState& t) {
  return t.streaming != 0 ? kStartStreaming : kStartCrc;
}

// The built block on the line; then the receiver has the response limit to
// answer it.
UploadEnd SendBlock(System& sys, UploadState& u) {
  SendBuiltBlock(sys);
  // However block 0 came to go out, the next "G" asks for the data.
  if (sys.transfer.streaming != 0 && u.stream == StreamState::kAwaitFirstG) {
    u.stream = StreamState::kHeaderSent;
  }
  StartSecondsTimer(ResponseTimer(sys), kResponseSeconds);
  ShowBlocksCount(sys);
  ShowByteCount(sys);
  u.start_now = StartNow::kWait;
  return UploadEnd::kRunning;
}

// The end of the file: an EOT, up to three of them while the receiver does
// not acknowledge.
UploadEnd SendEot(System& sys, UploadState& u) {
  if (u.end_of_file >= kThirdEotSent) {
    u.end_reason = "the receiver did not acknowledge the end of the file";
    return UploadEnd::kComplete;
  }
  SendRawByte(sys, kEot);
  StartSecondsTimer(ResponseTimer(sys), kResponseSeconds);
  ++u.end_of_file;
  u.start_now = StartNow::kWait;
  if (sys.transfer.streaming != 0) u.stream = StreamState::kEotSent;
  return UploadEnd::kRunning;
}

// The current block, which is an EOT when the file ended before it.
UploadEnd SendCurrentBlock(System& sys, UploadState& u) {
  return u.lone_eot ? SendEot(sys, u) : SendBlock(sys, u);
}

// The file's EOT was acknowledged: the receiver still waits for the end of
// the batch.
UploadEnd BeginBatchClose(System& sys, UploadState& u) {
  u.closing_batch = true;
  u.file_confirmed = true;
  StartSecondsTimer(ResponseTimer(sys), kResponseSeconds);
  return UploadEnd::kRunning;
}

// A byte while the batch closes. The receiver's request is answered with
// the empty block 0, which ends the upload: its acknowledgement is not
// awaited, as a receiver that ends its batch on it often loses that last
// byte as it closes its line. The file is complete: a CAN now ends the
// upload without a message.
UploadEnd BatchCloseByte(System& sys, std::uint8_t b) {
  if (b == kCan) return UploadEnd::kComplete;
  if (b != HeaderRequest(sys.transfer)) return UploadEnd::kRunning;
  BuildEmptyHeaderBlock(sys);
  SendBuiltBlock(sys);
  return UploadEnd::kComplete;
}

UploadEnd Acknowledged(System& sys, UploadState& u);

// The receiver asks for the current block (NAK, "C", anything but ACK and
// CAN): it goes again, and every request after the first of a phase is an
// error; the eleventh gives up.
UploadEnd RequestToSend(System& sys, UploadState& u) {
  TransferState& t = sys.transfer;
  if (t.batch_phase != kBatchData) Beep(sys);
  FlushReceived(sys);
  u.start_now = StartNow::kSendNow;
  if (t.error_count >= kRetryLimit) {
    u.end_reason = "too many errors";
    return UploadEnd::kCancel;
  }
  if (u.first_response) {
    u.first_response = false;
  } else {
    ++t.error_count;
  }
  ShowErrorCount(sys);
  if (u.end_of_file >= kFirstEotSent) return SendEot(sys, u);
  return SendCurrentBlock(sys, u);
}

// YMODEM-G: the receiver's "G" asks for block 0, then for the data; while
// the data streams, and after the EOT, other bytes are not requests.
UploadEnd StreamingByte(System& sys, UploadState& u, std::uint8_t b) {
  if (u.stream == StreamState::kStreaming || b != kStartStreaming) return UploadEnd::kRunning;
  if (u.stream == StreamState::kAwaitFirstG) return SendCurrentBlock(sys, u);
  u.stream = StreamState::kDataAsked;
  return Acknowledged(sys, u);
}

// The receiver took the block: block 0 opens the file and offers block 1;
// a data block is followed by the next one, the last by the EOT; an
// acknowledged EOT ends the file, and a YMODEM batch goes on to its close.
UploadEnd Acknowledged(System& sys, UploadState& u) {
  TransferState& t = sys.transfer;
  if (t.batch_phase == kBatchHeader) {
    t.batch_phase = kBatchData;
    t.protocol = kKind1k;
    u.header_acknowledged = true;
    if (OpenUploadFile(sys) != 0) return UploadEnd::kFileError;
    u.start_now = StartNow::kWait;
    u.end_of_file = kDataRemains;
    u.block_number = 0;
    u.response_limit = kFirstRequestSeconds;
    return OfferNextBlock(sys, u);
  }
  u.header_acknowledged = false;
  u.start_now = StartNow::kNextBlock;
  t.error_count = 0;
  switch (u.end_of_file) {
    case kDataRemains:
      u.response_limit = kResponseSeconds;
      return OfferNextBlock(sys, u);
    case kLastBlock:
      return SendEot(sys, u);
    default:
      if (t.batch_phase == kBatchData) return BeginBatchClose(sys, u);
      u.file_confirmed = true;
      return UploadEnd::kComplete;
  }
}

UploadEnd ReceivedByte(System& sys, UploadState& u, std::uint8_t b) {
  const TransferState& t = sys.transfer;
  if (u.closing_batch) return BatchCloseByte(sys, b);
  if (b == kAck) {
    if (t.streaming != 0 && u.stream == StreamState::kEotSent) return BeginBatchClose(sys, u);
    return Acknowledged(sys, u);
  }
  if (b == kCan) {
    u.end_reason = "cancelled by the receiver";
    return UploadEnd::kCancel;
  }
  if (t.streaming != 0) return StreamingByte(sys, u, b);
  return RequestToSend(sys, u);
}

// No response within the limit gives up (once the file is through, quietly).
// After block 0 was acknowledged, the first data block goes out every
// few seconds even without a request.
UploadEnd TimerTurn(System& sys, UploadState& u) {
  SecondsTimer& timer = ResponseTimer(sys);
  PollSecondsTimer(sys, timer);
  // A receiver that has gone ends the upload as its silence would.
  if (timer.expired != 0 || PeerGone(sys, u.peer)) {
    u.end_reason = timer.expired != 0 ? "no response from the receiver" : "the line closed";
    return u.closing_batch ? UploadEnd::kComplete : UploadEnd::kCancel;
  }
  if (u.header_acknowledged && timer.counter >= kHeaderAckSeconds) return RequestToSend(sys, u);
  return UploadEnd::kRunning;
}

}  // namespace

UploadEnd OfferNextBlock(System& sys, UploadState& u) {
  const UploadEnd built = BuildUploadBlock(sys, u);
  if (built != UploadEnd::kRunning) return built;
  if (u.start_now != StartNow::kWait) {
    ShowErrorCount(sys);
    return SendCurrentBlock(sys, u);
  }
  u.first_response = true;
  StartSecondsTimer(ResponseTimer(sys), u.response_limit);
  if (sys.transfer.streaming != 0 && u.stream == StreamState::kDataAsked) {
    u.stream = StreamState::kStreaming;
    return SendCurrentBlock(sys, u);
  }
  return UploadEnd::kRunning;
}

UploadEnd WaitForResponses(System& sys, UploadState& u) {
  host::Machine& machine = sys.host.machine;
  for (;;) {
    bool busy = false;
    UploadEnd end = UploadEnd::kRunning;
    if (ReadKey(sys) == kEsc) {
      u.end_reason = "cancelled";
      end = u.closing_batch ? UploadEnd::kComplete : UploadEnd::kCancel;
    } else if (const std::optional<std::uint8_t> got = ReadReceived(sys)) {
      busy = true;
      end = ReceivedByte(sys, u, *got);
    } else if (u.stream == StreamState::kStreaming) {
      // Streaming needs no acknowledgement: the next block follows.
      busy = true;
      end = Acknowledged(sys, u);
    }
    if (end == UploadEnd::kRunning) end = TimerTurn(sys, u);
    if (end != UploadEnd::kRunning) return end;
    KickTransmitter(sys);
    if (busy) {
      machine.MarkProgress();
    } else {
      machine.Idle();
    }
  }
}

}  // namespace kvt

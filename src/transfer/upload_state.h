// The state of the send machine of a binary upload, beside the shared
// transfer state: which block is built, whether it goes out now or waits
// for the receiver, how far the end of the file has come, the streaming
// exchange of YMODEM-G and the end of a YMODEM batch. It lives for one
// upload only.
#pragma once

#include <cstdint>
#include <string_view>

#include "transfer/peer_watch.h"

namespace kvt {

// When the current block goes out.
enum class StartNow : std::uint8_t {
  kWait = 0,       // wait for the receiver's request first
  kSendNow = 1,    // send (or send again) the current block now
  kNextBlock = 2,  // the previous block was acknowledged: send the new one now
};

// How far the end of the file has come: data remains, the current block is
// the last, then the number of EOT bytes sent plus one.
enum EndOfFileStage : std::uint8_t {
  kDataRemains = 0,
  kLastBlock = 1,
  kFirstEotSent = 2,
  kThirdEotSent = 4,
};

// The YMODEM-G exchange.
enum class StreamState : std::uint8_t {
  kAwaitFirstG = 0,  // waiting for the receiver's first "G"
  kHeaderSent = 1,   // block 0 went out
  kDataAsked = 2,    // the receiver asked for the data
  kStreaming = 3,    // data blocks go out back to back
  kEotSent = 4,
};

// How a stage of the upload ended, or that it goes on.
enum class UploadEnd : std::uint8_t {
  kRunning,      // keep waiting for the receiver
  kComplete,     // the file went, or the upload ends without a message
  kCancel,       // ESC, CAN, no response, too many requests: four CAN
  kDiscontinue,  // a bad name or a file too large
  kFileError,    // the file cannot be opened, sized, closed or read
};

// Seconds the sender waits for a response.
inline constexpr std::uint8_t kFirstRequestSeconds = 60;
inline constexpr std::uint8_t kResponseSeconds = 12;
// After block 0 was acknowledged, the first data block goes out this long
// after the last sending even when no request comes.
inline constexpr std::uint8_t kHeaderAckSeconds = 4;

struct UploadState {
  std::uint8_t block_number = 0;  // of the block being built; wraps
  std::uint16_t total_blocks = 0;
  std::uint32_t file_size = 0;
  StartNow start_now = StartNow::kWait;
  std::uint8_t end_of_file = kDataRemains;
  // The file ended where the previous block ended: the current block is a
  // lone EOT.
  bool lone_eot = false;
  // Waiting for the receiver's first request of a phase, which is no error.
  bool first_response = false;
  // Block 0 was acknowledged and no data block yet.
  bool header_acknowledged = false;
  StreamState stream = StreamState::kAwaitFirstG;
  std::uint8_t response_limit = kFirstRequestSeconds;
  // The file's EOT was acknowledged: the YMODEM receiver is to ask for the
  // next block 0, which is answered with the empty one.
  bool closing_batch = false;
  // The receiver acknowledged the file's EOT: it has the whole file.
  bool file_confirmed = false;
  // Why the upload stopped short, in the user's words, for its outcome.
  std::string_view end_reason;
  PeerWatch peer;
};

}  // namespace kvt

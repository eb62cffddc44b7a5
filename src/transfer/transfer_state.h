// State of the one binary transfer in progress: the protocol and block
// kind, the YMODEM batch phase, the counters shown in the status window,
// the block being received or built, and the line's flow settings while a
// transfer has flow control switched off.
#pragma once

#include <array>
#include <cstdint>

#include "transfer/status_window_state.h"
#include "transfer/transfer_outcome.h"

namespace kvt {

// Protocol numbers as the protocol menu offers them.
enum TransferProtocol : std::uint8_t {
  kProtocolChecksum = 1,  // XMODEM, 128 data bytes, 1-byte checksum
  kProtocolCrc = 2,       // XMODEM, 128 data bytes, CRC-16
  kProtocol1k = 3,        // XMODEM, 1024 data bytes, CRC-16
  kProtocolYmodem = 4,    // block 0 header, then CRC blocks
  kProtocolYmodemG = 5,   // as YMODEM, streaming without acknowledgements
};

// Block kinds: the protocol field holds one of these while a transfer runs.
enum BlockKind : std::uint8_t {
  kKindChecksum = 1,  // SOH, 128 data bytes, checksum: 132 bytes in all
  kKindCrc = 2,       // SOH, 128 data bytes, CRC: 133 bytes
  kKind1k = 3,        // STX, 1024 data bytes, CRC: 1029 bytes
};

// YMODEM batch phases.
enum BatchPhase : std::uint8_t {
  kBatchNone = 0,    // XMODEM
  kBatchHeader = 1,  // block 0 is being exchanged
  kBatchData = 2,    // the data blocks of a file
};

inline constexpr std::uint8_t kSoh = 0x01;
inline constexpr std::uint8_t kStx = 0x02;
inline constexpr std::uint8_t kEot = 0x04;
inline constexpr std::uint8_t kAck = 0x06;
inline constexpr std::uint8_t kNak = 0x15;
inline constexpr std::uint8_t kCan = 0x18;
inline constexpr std::uint8_t kStartCrc = 'C';
inline constexpr std::uint8_t kStartStreaming = 'G';

inline constexpr int kBlockBufferSize = 1030;
inline constexpr int kBlockDataOffset = 3;  // after the SOH/STX byte and the two number bytes
inline constexpr int kShortData = 128;
inline constexpr int kLongData = 1024;
// The limit of the error and duplicate counts: the eleventh ends a transfer.
inline constexpr std::uint8_t kRetryLimit = 10;
// The length text of block 0: at most 8 characters and a terminating zero.
inline constexpr int kLengthTextSize = 9;
// The date digits of block 0: at most 12 octal digits and a terminating zero.
inline constexpr int kDateDigitsSize = 13;

// Bytes transferred as ten-thousands and the remainder below 10,000. The
// ten-thousands part is wide enough for any file the protocols can carry.
struct ByteCount {
  std::uint32_t ten_thousands = 0;
  std::uint16_t remainder = 0;
};

struct TransferState {
  // As chosen, 1 to 5; while a transfer runs, the block kind in use.
  std::uint8_t protocol = kProtocolChecksum;
  std::uint8_t batch_phase = kBatchNone;
  std::uint8_t streaming = 0;  // 1: YMODEM-G
  // Set: the byte count is not trimmed to a YMODEM length and no file time
  // is set.
  std::uint8_t header_incomplete = 0;
  std::uint8_t last_block_trimmed = 0;
  std::uint8_t error_count = 0;
  std::uint8_t duplicate_count = 0;
  std::uint16_t blocks_count = 0;
  ByteCount byte_count;
  std::uint16_t block_data_size = kShortData;
  std::uint16_t block_fill = 0;  // bytes in block_buffer
  // 0 hides the duplicate count on row 6 (an upload from the menu).
  std::uint8_t show_duplicates = 1;
  // Set by FlushReceived when the protocol's start character was waiting.
  std::uint8_t start_seen = 0;

  // The line's flow settings while a transfer has flow control off.
  std::uint8_t flow_suspended = 0;
  std::uint8_t saved_mode = 0;
  std::uint8_t saved_baud_index = 0;
  std::uint8_t saved_hard_flow = 0;

  // What YMODEM block 0 announced: the length in the byte count's two
  // parts and as text, and the date's octal digits with their count.
  ByteCount announced_length;
  std::array<std::uint8_t, kLengthTextSize> length_text{};
  std::array<std::uint8_t, kDateDigitsSize> date_digits{};
  std::uint8_t date_digit_count = 0;
  // Where the zero fill of a built block 0 starts, from the block's start.
  std::uint16_t header_end = 0;

  // The status window's memory of what it shows.
  StatusWindowState status_window;

  // How the last transfer ended; a new transfer's start leaves it alone.
  TransferOutcome outcome;

  // Byte 0 is the SOH/STX byte; the data starts at kBlockDataOffset. After a
  // failed transfer it holds the drained text, zero-terminated.
  std::array<std::uint8_t, kBlockBufferSize> block_buffer{};
};

// Clears the counters and flags of the last transfer; the protocol, the
// batch phase and the streaming flag stay as the caller set them.
void ResetTransferState(TransferState& t);

// What a transfer command sets before the transfer runs without its menu:
// protocols 1 to 3 XMODEM, 4 YMODEM (batch phase 1), 5 YMODEM-G (batch
// phase 1 and streaming).
void ChooseProtocol(TransferState& t, std::uint8_t protocol);

}  // namespace kvt

/*
 * Prepares a TransferState in two separate steps: one clears the counters, flags and header data
 * of a transfer, the other derives batch phase and streaming from the protocol number, and neither
 * touches what the other sets.
 */
#include "transfer/transfer_state.h"

namespace kvt {

void ResetTransferState(TransferState& t) {
  t.header_incomplete = 0;
  t.last_block_trimmed = 0;
  t.error_count = 0;
  t.duplicate_count = 0;
  t.blocks_count = 0;
  t.byte_count = {};
  t.block_data_size = kShortData;
  t.block_fill = 0;
  t.show_duplicates = 1;
  t.start_seen = 0;
  t.announced_length = {};
  t.length_text = {};
  t.date_digits = {};
  t.date_digit_count = 0;
}

void ChooseProtocol(TransferState& t, std::uint8_t protocol) {
  // A number outside 1 to 5, such as 0 or 6, falls back to 1.
  const bool known = protocol >= kProtocolChecksum && protocol <= kProtocolYmodemG;
  t.protocol = known ? protocol : std::uint8_t{kProtocolChecksum};
  t.batch_phase = t.protocol >= kProtocolYmodem ? kBatchHeader : kBatchNone;
  t.streaming = t.protocol == kProtocolYmodemG ? 1 : 0;
}

}  // namespace kvt

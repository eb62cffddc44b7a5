// The block format on the wire: SOH or STX, the block number, its ones'
// complement, the data, then a one-byte checksum (kind 1) or a CRC-16 sent
// high byte first (kinds 2 and 3). Both checks cover the data bytes only.
#pragma once

#include <cstdint>

#include "transfer/transfer_state.h"

namespace kvt {

// CRC-16/XMODEM: polynomial 1021h, initial value 0, most significant bit
// first, no reflection, no final inversion.
std::uint16_t Crc16(const std::uint8_t* data, int size);
// The low byte of the sum of the data bytes.
std::uint8_t Checksum(const std::uint8_t* data, int size);

// Whole block sizes of the kinds: 132, 133 and 1029 bytes.
int WholeBlockSize(std::uint8_t kind);
// Data bytes of a block of the kind: 1024 for kind 3, else 128.
int BlockDataBytes(std::uint8_t kind);

// Writes the check value of the block in the buffer after its data, by the
// kind in the protocol field.
void WriteBlockCheck(TransferState& t);
// True when the check value after the data matches the data.
bool BlockCheckMatches(const TransferState& t);

}  // namespace kvt

#include "transfer/block_check.h"

#include <array>

namespace kvt {

namespace {

// The register after shifting one byte through it bit by bit, for each
// value of the byte: the CRC then takes one table step per data byte.
constexpr std::array<std::uint16_t, 256> MakeCrcTable() {
  std::array<std::uint16_t, 256> table{};
  for (int byte = 0; byte < 256; ++byte) {
    auto reg = static_cast<std::uint16_t>(byte << 8);
    for (int bit = 0; bit < 8; ++bit) {
      const bool out = (reg & 0x8000) != 0;
      reg = static_cast<std::uint16_t>(reg << 1);
      if (out) reg ^= 0x1021;
    }
    table[byte] = reg;
  }
  return table;
}

constexpr std::array<std::uint16_t, 256> kCrcTable = MakeCrcTable();

}  // namespace

std::uint16_t Crc16(const std::uint8_t* data, int size) {
  std::uint16_t reg = 0;
  for (int i = 0; i < size; ++i) {
    reg = static_cast<std::uint16_t>((reg << 8) ^ kCrcTable[(reg >> 8) ^ data[i]]);
  }
  return reg;
}

std::uint8_t Checksum(const std::uint8_t* data, int size) {
  std::uint16_t sum = 0;
  for (int i = 0; i < size; ++i) sum = static_cast<std::uint16_t>(sum + data[i]);
  return static_cast<std::uint8_t>(sum & 0xFF);
}

int WholeBlockSize(std::uint8_t kind) {
  switch (kind) {
    case kKindChecksum:
      return kBlockDataOffset + kShortData + 1;
    case kKind1k:
      return kBlockDataOffset + kLongData + 2;
    default:
      return kBlockDataOffset + kShortData + 2;
  }
}

int BlockDataBytes(std::uint8_t kind) {
  return kind == kKind1k ? kLongData : kShortData;
}

void WriteBlockCheck(TransferState& t) {
  const int size = BlockDataBytes(t.protocol);
  std::uint8_t* data = &t.block_buffer[kBlockDataOffset];
  if (t.protocol == kKindChecksum) {
    data[size] = Checksum(data, size);
    return;
  }
  const std::uint16_t crc = Crc16(data, size);
  data[size] = static_cast<std::uint8_t>(crc >> 8);
  data[size + 1] = static_cast<std::uint8_t>(crc & 0xFF);
}

bool BlockCheckMatches(const TransferState& t) {
  const int size = BlockDataBytes(t.protocol);
  const std::uint8_t* data = &t.block_buffer[kBlockDataOffset];
  if (t.protocol == kKindChecksum) return data[size] == Checksum(data, size);
  const std::uint16_t crc = Crc16(data, size);
  return data[size] == (crc >> 8) && data[size + 1] == (crc & 0xFF);
}

}  // namespace kvt

#include "transfer/block_check.h"

#include <array>

namespace kvt {

namespace {

// kCrcTables[0][b]: the register after shifting byte b through a clear
// register bit by bit. kCrcTables[k][b]: the same followed by k zero bytes.
// The CRC is linear, so eight bytes at a time are eight independent look-ups
// XORed together, the register folded into the first two: a block's check
// no longer waits on one look-up per byte.
constexpr int kSlices = 8;
using CrcTables = std::array<std::array<std::uint16_t, 256>, kSlices>;

constexpr std::uint16_t CrcStep(std::uint16_t reg, std::uint8_t byte,
                                const std::array<std::uint16_t, 256>& table) {
  return static_cast<std::uint16_t>((reg << 8) ^ table[((reg >> 8) ^ byte) & 0xFF]);
}

constexpr CrcTables MakeCrcTables() {
  CrcTables tables{};
  for (int byte = 0; byte < 256; ++byte) {
    auto reg = static_cast<std::uint16_t>(byte << 8);
    for (int bit = 0; bit < 8; ++bit) {
      const bool out = (reg & 0x8000) != 0;
      reg = static_cast<std::uint16_t>(reg << 1);
      if (out) reg ^= 0x1021;
    }
    tables[0][static_cast<std::size_t>(byte)] = reg;
  }
  for (std::size_t k = 1; k < kSlices; ++k) {
    for (std::size_t byte = 0; byte < 256; ++byte) {
      tables[k][byte] = CrcStep(tables[k - 1][byte], 0, tables[0]);
    }
  }
  return tables;
}

constexpr CrcTables kCrcTables = MakeCrcTables();

}  // namespace

std::uint16_t Crc16(const std::uint8_t* data, int size) {
  std::uint16_t reg = 0;
  int i = 0;
  for (; i + kSlices <= size; i += kSlices) {
    const std::uint8_t* d = data + i;
    reg = static_cast<std::uint16_t>(
        kCrcTables[7][(reg >> 8) ^ d[0]] ^ kCrcTables[6][(reg & 0xFF) ^ d[1]] ^
        kCrcTables[5][d[2]] ^ kCrcTables[4][d[3]] ^ kCrcTables[3][d[4]] ^ kCrcTables[2][d[5]] ^
        kCrcTables[1][d[6]] ^ kCrcTables[0][d[7]]);
  }
  for (; i < size; ++i) reg = CrcStep(reg, data[i], kCrcTables[0]);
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

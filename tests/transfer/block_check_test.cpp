/*
 * Checks the block CRC and checksum against fixed values and a bit-by-bit reference, then seals
 * whole blocks of the three kinds and damages them. The last test adds up a byte total held as ten
 * thousands plus a remainder and reads it back as text and as one number.
 */
#include "transfer/block_check.h"

#include <gtest/gtest.h>

#include <cstring>

#include "transfer/byte_count.h"

namespace kvt {
namespace {

TEST(BlockCheck, CrcAndChecksumOfKnownData) {
  const auto* digits = reinterpret_cast<const std::uint8_t*>("123456789");
  EXPECT_EQ(Crc16(digits, 9), 0x31C3);
  EXPECT_EQ(Crc16(digits, 0), 0);
  // 49 + 50 + ... + 57 = 477, low byte DDh.
  EXPECT_EQ(Checksum(digits, 9), 0xDD);
}

// The register shifted bit by bit, the definition the fast form must keep
// for every length and every position of a byte within its group of eight.
std::uint16_t BitwiseCrc(const std::uint8_t* data, int size) {
  // Starts at 0 and ends without an inversion, so an empty input gives 0.
  std::uint16_t reg = 0;
  for (int i = 0; i < size; ++i) {
    reg ^= static_cast<std::uint16_t>(data[i] << 8);
    for (int bit = 0; bit < 8; ++bit) {
      reg = static_cast<std::uint16_t>((reg & 0x8000) != 0 ? (reg << 1) ^ 0x1021 : reg << 1);
    }
  }
  return reg;
}

TEST(BlockCheck, CrcEqualsTheBitwiseRegisterForEveryLength) {
  std::uint8_t data[1030];
  // A fixed seed gives the same bytes on each run, so a failing length and offset can be
  // reproduced.
  std::uint32_t seed = 12345;
  for (std::uint8_t& b : data) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(seed >> 16);
  }
  // Lengths 0 to 40 run through up to five groups of eight and each tail of 1 to 7 bytes; the
  // eight offsets vary the start address.
  for (int size = 0; size <= 40; ++size) {
    for (int from = 0; from < 8; ++from) {
      EXPECT_EQ(Crc16(data + from, size), BitwiseCrc(data + from, size)) << size << " " << from;
    }
  }
  EXPECT_EQ(Crc16(data, 1024), BitwiseCrc(data, 1024));
  std::memset(data, 0xFF, sizeof data);
  EXPECT_EQ(Crc16(data, 1027), BitwiseCrc(data, 1027));
}

TEST(BlockCheck, WrittenCheckMatchesAndADamagedByteFails) {
  for (const std::uint8_t kind : {kKindChecksum, kKindCrc, kKind1k}) {
    TransferState t;
    t.protocol = kind;
    for (int i = 0; i < kBlockBufferSize; ++i) t.block_buffer[i] = static_cast<std::uint8_t>(i * 7);
    WriteBlockCheck(t);
    EXPECT_TRUE(BlockCheckMatches(t)) << int{kind};
    const int data = BlockDataBytes(kind);
    EXPECT_EQ(WholeBlockSize(kind), kBlockDataOffset + data + (kind == kKindChecksum ? 1 : 2));
    // One bit flips in the last data byte, so a check that stopped a byte short would still match
    // and fail the test.
    t.block_buffer[kBlockDataOffset + data - 1] ^= 0x10;
    EXPECT_FALSE(BlockCheckMatches(t)) << int{kind};
  }
}

std::string Text(const ByteCount& count) {
  std::uint8_t out[kByteCountTextSize];
  const int n = ByteCountText(count, out);
  EXPECT_EQ(out[n], 0);
  return std::string(reinterpret_cast<const char*>(out), n);
}

TEST(ByteCount, AddsAcrossTenThousandsAndShowsFourDigitRemainders) {
  ByteCount count;
  EXPECT_EQ(Text(count), "0");
  for (int i = 0; i < 10; ++i) AddToByteCount(count, 1024);
  EXPECT_EQ(count.ten_thousands, 1u);
  EXPECT_EQ(count.remainder, 240);
  EXPECT_EQ(Text(count), "10240");
  // Behind a ten-thousands part the remainder fills four digits: 12 and 345 give 120345, not
  // 12345.
  EXPECT_EQ(Text(ByteCount{12, 345}), "120345");
  EXPECT_EQ(Text(ByteCount{0, 345}), "345");
  EXPECT_EQ(Text(ByteCount{3000, 5}), "30000005");
  // Past the 2,559,999 an 8-bit ten-thousands part would hold.
  ByteCount big;
  for (int i = 0; i < 10240; ++i) AddToByteCount(big, 1024);
  EXPECT_EQ(ByteCountValue(big), 10485760u);
  EXPECT_EQ(Text(big), "10485760");
}

}  // namespace
}  // namespace kvt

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

TEST(BlockCheck, WrittenCheckMatchesAndADamagedByteFails) {
  for (const std::uint8_t kind : {kKindChecksum, kKindCrc, kKind1k}) {
    TransferState t;
    t.protocol = kind;
    for (int i = 0; i < kBlockBufferSize; ++i) t.block_buffer[i] = static_cast<std::uint8_t>(i * 7);
    WriteBlockCheck(t);
    EXPECT_TRUE(BlockCheckMatches(t)) << int{kind};
    const int data = BlockDataBytes(kind);
    EXPECT_EQ(WholeBlockSize(kind), kBlockDataOffset + data + (kind == kKindChecksum ? 1 : 2));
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

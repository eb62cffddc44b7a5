#include "host/keyboard/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/shift_jis_tables.h"

namespace kvt::host {
namespace {

// Records keys as they come out, a beep as 0xFFFF and a character without
// Shift-JIS as 0xFFFE (no BIOS key has either), that character aside.
struct Recorder : KeySink {
  static constexpr std::uint16_t kBeep = 0xFFFF;
  static constexpr std::uint16_t kForeign = 0xFFFE;
  std::vector<std::uint16_t> keys;
  std::vector<char32_t> characters;
  void Emit(const bios::KeyStroke& s) override {
    for (int i = 0; i < s.count; ++i) keys.push_back(s.keys[i]);
  }
  void Unmappable() override { keys.push_back(kBeep); }
  void Foreign(char32_t c) override {
    keys.push_back(kForeign);
    characters.push_back(c);
  }
};

struct KeyDecoderTest : ::testing::Test {
  Recorder out;
  KeyDecoder decoder{testing::SharedCp932(), out};

  // Feeds the bytes at once at time `at`, then lets the timeout pass.
  std::vector<std::uint16_t> Decode(const std::string& bytes, Nanos at = 0) {
    out.keys.clear();
    for (char b : bytes) decoder.Feed(static_cast<std::uint8_t>(b), at);
    decoder.Tick(at + KeyDecoder::kEscapeTimeout);
    return out.keys;
  }
};

struct Case {
  std::string bytes;
  std::vector<std::uint16_t> keys;
};

TEST_F(KeyDecoderTest, TerminalSequencesBecomeBiosKeys) {
  const Case cases[] = {
      // F1-F4: SS3 (xterm), CSI with a modifier, and the VT220 forms.
      {"\x1bOP", {0x3B00}},
      {"\x1bOQ", {0x3C00}},
      {"\x1bOR", {0x3D00}},
      {"\x1bOS", {0x3E00}},
      {"\x1b[1;2P", {0x3B00}},
      {"\x1b[11~", {0x3B00}},
      {"\x1b[12~", {0x3C00}},
      {"\x1b[13~", {0x3D00}},
      {"\x1b[14~", {0x3E00}},
      {"\x1b[15~", {0x3F00}},
      {"\x1b[17~", {0x4000}},
      {"\x1b[18~", {0x4100}},
      {"\x1b[19~", {0x4200}},
      {"\x1b[20~", {0x4300}},
      {"\x1b[21~", {0x4400}},
      // Linux console F1-F5.
      {"\x1b[[A", {0x3B00}},
      {"\x1b[[B", {0x3C00}},
      {"\x1b[[C", {0x3D00}},
      {"\x1b[[D", {0x3E00}},
      {"\x1b[[E", {0x3F00}},
      // Cursor keys in both modes, with modifiers ignored, and rxvt's
      // shifted ones.
      {"\x1b[A", {0x4800}},
      {"\x1b[B", {0x5000}},
      {"\x1b[C", {0x4D00}},
      {"\x1b[D", {0x4B00}},
      {"\x1bOA", {0x4800}},
      {"\x1bOB", {0x5000}},
      {"\x1bOC", {0x4D00}},
      {"\x1bOD", {0x4B00}},
      {"\x1b[1;5A", {0x4800}},
      {"\x1b[b", {0x5000}},
      // Home and End in their four spellings; the editing keys.
      {"\x1b[H", {0x4700}},
      {"\x1bOH", {0x4700}},
      {"\x1b[1~", {0x4700}},
      {"\x1b[7~", {0x4700}},
      {"\x1b[F", {0x4F00}},
      {"\x1bOF", {0x4F00}},
      {"\x1b[4~", {0x4F00}},
      {"\x1b[8~", {0x4F00}},
      {"\x1b[5~", {0x4900}},
      {"\x1b[6~", {0x5100}},
      {"\x1b[2~", {0x5200}},
      {"\x1b[3~", {0x5300}},
      {"\x1b[3;2~", {0x5300}},
      {"\x1b[2$", {0x5200}},
      {"\x1b[Z", {0x0F00}},
      // Alt: ESC before the key.
      {"\x1bh", {0x2300}},
      {"\x1bH", {0x2300}},
      {"\033a", {0x1E00}},
      {"\x1bx", {0x2D00}},
      {"\0331", {0x011B, 0x0231}},  // no Alt with digits: Esc, then the digit
      // Keys with a character.
      {"\r", {0x1C0D}},
      {"\x7F", {0x0E08}},
      {"\x08", {0x0E08}},
      {"\t", {0x0F09}},
      {"\x01", {0x1E01}},
      {"\x1a", {0x2C1A}},
      {"\x1c", {0x2B1C}},
      {"aA1 ", {0x1E61, 0x1E41, 0x0231, 0x3920}},
      {"\x1bOM", {0x1C0D}},
      {"\x1bOp\x1bOy", {0x5230, 0x4939}},
      // Not keys: F11, reports, a control byte that cuts a sequence short.
      {"\x1b[23~", {}},
      {"\x1b[?1;2c", {}},
      {"\x1b[12;40R", {0x3D00}},  // a cursor report reads as F3, as on xterm
      {"\x1b[1\r", {0x1C0D}},
      // Esc then a key that Alt cannot combine with.
      {"\x1b-", {0x011B, 0x0C2D}},
      {"\x1b\x1b[A", {0x011B, 0x4800}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(c.bytes), c.keys) << ::testing::PrintToString(c.bytes);
  }
}

TEST_F(KeyDecoderTest, LoneEscIsEscAfterItsTimeout) {
  decoder.Feed(0x1B, 1000 * kMilli);
  EXPECT_EQ(decoder.deadline(), 1000 * kMilli + KeyDecoder::kEscapeTimeout);
  decoder.Tick(1049 * kMilli);
  EXPECT_TRUE(out.keys.empty());
  decoder.Tick(1050 * kMilli);
  EXPECT_EQ(out.keys, std::vector<std::uint16_t>{0x011B});
  EXPECT_EQ(decoder.deadline(), kNoDeadline);
}

TEST_F(KeyDecoderTest, EscFollowedQuicklyIsASequenceNotEsc) {
  decoder.Feed(0x1B, 0);
  decoder.Feed('[', 1 * kMilli);
  decoder.Tick(40 * kMilli);
  decoder.Feed('1', 42 * kMilli);
  decoder.Feed('5', 43 * kMilli);
  decoder.Feed('~', 44 * kMilli);
  decoder.Tick(500 * kMilli);
  EXPECT_EQ(out.keys, std::vector<std::uint16_t>{0x3F00});
}

TEST_F(KeyDecoderTest, KeyAfterTheTimeoutIsNotAlt) {
  decoder.Feed(0x1B, 0);
  decoder.Feed('h', 60 * kMilli);  // no Tick in between: the byte itself is late
  EXPECT_EQ(out.keys, (std::vector<std::uint16_t>{0x011B, 0x2368}));
  out.keys.clear();
  decoder.Feed(0x1B, 100 * kMilli);
  decoder.Feed('[', 200 * kMilli);
  decoder.Tick(300 * kMilli);
  EXPECT_EQ(out.keys, (std::vector<std::uint16_t>{0x011B, 0x1A5B}));
}

TEST_F(KeyDecoderTest, StalledSequencesEndAsAltKeys) {
  EXPECT_EQ(Decode("\x1b["), std::vector<std::uint16_t>{0x1A00});  // Alt-[
  EXPECT_EQ(Decode("\x1bO"), std::vector<std::uint16_t>{0x1800});  // Alt-O
  EXPECT_EQ(Decode("\x1b[15"), std::vector<std::uint16_t>{});      // cut off: dropped
}

TEST_F(KeyDecoderTest, Utf8BecomesShiftJis) {
  const Case cases[] = {
      {"漢", {0x008A, 0x00BF}},  // lead, then trail
      {"漢字", {0x008A, 0x00BF, 0x008E, 0x009A}},
      {"ｶﾅ", {0x00B6, 0x00C5}},  // half-width katakana: one byte each
      {"─", {0x0084, 0x009F}},
      {"ア", {0x0083, 0x0041}},                             // a trail byte in the ASCII range
      {"¥", {0x2B5C}},                                      // best fit to the yen key
      {"한a", {Recorder::kForeign, 0x1E61}},                // no Shift-JIS
      {"\xF0\x9F\x98\x80!", {Recorder::kForeign, 0x0221}},  // an emoji
      {"\x80"
       "a",
       {Recorder::kBeep, 0x1E61}},  // a stray continuation byte
      {"\xC3"
       "a",
       {Recorder::kBeep, 0x1E61}},                       // cut short
      {"\xC0\x80", {Recorder::kBeep, Recorder::kBeep}},  // C0 is never UTF-8
      {"\xE0\x80\x80", {Recorder::kBeep}},               // overlong
      {"\xED\xA0\x80", {Recorder::kBeep}},               // a surrogate
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(c.bytes), c.keys) << ::testing::PrintToString(c.bytes);
  }
}

TEST_F(KeyDecoderTest, CharactersWithoutShiftJisKeepTheirCodePoints) {
  out.characters.clear();
  EXPECT_EQ(
      Decode("\xC3\xA9\xE2\x9C\x93\xF0\x9F\x98\x80"),
      (std::vector<std::uint16_t>{Recorder::kForeign, Recorder::kForeign, Recorder::kForeign}));
  EXPECT_EQ(out.characters, (std::vector<char32_t>{0xE9, 0x2713, 0x1F600}));
}

TEST_F(KeyDecoderTest, LongParametersDoNotOverflow) {
  std::string many = "\x1b[";
  for (int i = 0; i < 40; ++i) many += "99999;";
  many += "~";
  EXPECT_EQ(Decode(many), std::vector<std::uint16_t>{});
  EXPECT_EQ(Decode("\x1b[1;2;3;4;5;6;7A"), std::vector<std::uint16_t>{0x4800});
}

}  // namespace
}  // namespace kvt::host

// libFuzzer target: the line decoder of UTF-8 and EUC-JP on arbitrary
// bytes. The first byte chooses the encoding. Every pair it gives must be
// a Shift-JIS lead and trail, a character Shift-JIS has must never come as
// a foreign one, it never gives more characters than bytes came, and a
// line end after the input always finds it between characters.
#include <cstdio>
#include <cstdlib>

#include "host/video/cp932_table.h"
#include "host/video/line_charset.h"
#include "serial/line_decoder.h"

namespace {

class CheckedText final : public kvt::DecodedText {
 public:
  explicit CheckedText(const kvt::host::LineCharset& charset) : charset_(charset) {}
  void Single(std::uint8_t) override { ++given; }
  void Pair(std::uint8_t lead, std::uint8_t trail) override {
    ++given;
    if (!kvt::host::Cp932Table::IsLead(lead) || !kvt::host::Cp932Table::IsTrail(trail)) {
      Fail("a pair that is no Shift-JIS pair");
    }
  }
  void Foreign(char32_t c) override {
    ++given;
    if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) Fail("no character");
    if (charset_.FromUnicode(c).size == 2) Fail("a character Shift-JIS has came as foreign");
  }
  void Invalid() override { ++given; }

  std::size_t given = 0;

 private:
  [[noreturn]] static void Fail(const char* problem) {
    std::fprintf(stderr, "line decoder: %s\n", problem);
    std::abort();
  }
  const kvt::host::LineCharset& charset_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const kvt::host::Cp932Table table;
  static const kvt::host::LineCharset charset(table, true, true);
  if (size == 0) return 0;
  const kvt::LineEncoding encoding =
      (data[0] & 1) != 0 ? kvt::LineEncoding::kEucJp : kvt::LineEncoding::kUtf8;
  kvt::LineDecoder decoder(encoding, &charset);
  CheckedText out(charset);
  for (std::size_t i = 1; i < size; ++i) decoder.Feed(data[i], out);
  decoder.Feed('\n', out);
  if (!decoder.Between() || out.given > size) {
    std::fprintf(stderr, "line decoder: lost its place\n");
    std::abort();
  }
  return 0;
}

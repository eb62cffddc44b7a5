#include "host/dos/name_codec.h"

#include <cerrno>

namespace kvt::host {
namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// One whole conversion; -1 on any error, including output that does not fit.
int Convert(iconv_t cd, const char* in, std::size_t in_size, char* out, std::size_t out_size) {
  if (cd == kNoConverter) return -1;
  // Clears any state that an earlier failed conversion left in the descriptor.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* in_ptr = const_cast<char*>(in);
  char* out_ptr = out;
  std::size_t out_left = out_size;
  if (iconv(cd, &in_ptr, &in_size, &out_ptr, &out_left) == static_cast<std::size_t>(-1)) return -1;
  if (iconv(cd, nullptr, nullptr, &out_ptr, &out_left) == static_cast<std::size_t>(-1)) return -1;
  return static_cast<int>(out_size - out_left);
}

// Length of the UTF-8 sequence that starts with b (1 for a stray byte).
std::size_t Utf8Length(unsigned char b) {
  if (b >= 0xF0 && b < 0xF8) return 4;
  if (b >= 0xE0) return b < 0xF0 ? 3 : 1;
  if (b >= 0xC0) return 2;
  return 1;
}

}  // namespace

NameCodec::NameCodec()
    : to_host_(iconv_open("UTF-8", "CP932")), to_dos_(iconv_open("CP932", "UTF-8")) {}

NameCodec::~NameCodec() {
  if (to_host_ != kNoConverter) iconv_close(to_host_);
  if (to_dos_ != kNoConverter) iconv_close(to_dos_);
}

int NameCodec::ToHost(std::span<const std::uint8_t> sjis, std::span<char> out) {
  for (std::uint8_t b : sjis) {
    // A zero byte would end the name early wherever it is used as a C string.
    if (b == 0) return -1;
  }
  return Convert(to_host_, reinterpret_cast<const char*>(sjis.data()), sjis.size(), out.data(),
                 out.size());
}

int NameCodec::ToDos(std::span<const char> utf8, std::span<std::uint8_t> out) {
  for (char c : utf8) {
    if (c == 0) return -1;
  }
  return Convert(to_dos_, utf8.data(), utf8.size(), reinterpret_cast<char*>(out.data()),
                 out.size());
}

int NameCodec::ToDosLossy(std::span<const char> utf8, std::span<std::uint8_t> out) {
  std::size_t used = 0;
  std::size_t i = 0;
  char piece[2];
  while (i < utf8.size()) {
    std::size_t n = Utf8Length(static_cast<unsigned char>(utf8[i]));
    // A sequence cut off by the end of the text is tried with the bytes that are left.
    if (i + n > utf8.size()) n = utf8.size() - i;
    int got = Convert(to_dos_, utf8.data() + i, n, piece, sizeof piece);
    if (got <= 0) {
      piece[0] = '?';
      got = 1;
    }
    // Checked before copying, so a double-byte character is not split when one byte of room
    // remains.
    if (used + static_cast<std::size_t>(got) > out.size()) break;
    for (int k = 0; k < got; ++k) out[used++] = static_cast<std::uint8_t>(piece[k]);
    i += n;
  }
  return static_cast<int>(used);
}

}  // namespace kvt::host

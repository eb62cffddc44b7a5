// Conversion of file-name components between the Shift-JIS of DOS names
// and the UTF-8 of host names, through iconv (CP932). Works on fixed buffers:
// a name that does not fit, or bytes that are not valid in the source
// encoding, fail the conversion instead of being cut or guessed.
#pragma once

#include <iconv.h>

#include <cstddef>
#include <cstdint>
#include <span>

namespace kvt::host {

// The Shift-JIS lead-byte ranges: 81h-9Fh and E0h-FCh.
constexpr bool IsSjisLead(std::uint8_t b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

class NameCodec {
 public:
  NameCodec();
  ~NameCodec();
  NameCodec(const NameCodec&) = delete;
  NameCodec& operator=(const NameCodec&) = delete;

  // Shift-JIS to UTF-8. Returns the length written, or -1 when the input is
  // not valid Shift-JIS, holds a byte 0, or the result does not fit.
  int ToHost(std::span<const std::uint8_t> sjis, std::span<char> out);
  // UTF-8 to Shift-JIS; -1 when a character has no Shift-JIS form, the input
  // is not valid UTF-8, or the result does not fit.
  int ToDos(std::span<const char> utf8, std::span<std::uint8_t> out);
  // Like ToDos, but a character without a Shift-JIS form becomes "?" and the
  // result is cut at a character boundary when it does not fit. For texts
  // such as the command tail, where something must come through.
  int ToDosLossy(std::span<const char> utf8, std::span<std::uint8_t> out);

 private:
  iconv_t to_host_;
  iconv_t to_dos_;
};

}  // namespace kvt::host

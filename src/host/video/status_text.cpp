#include "host/video/status_text.h"

#include <cstdint>

namespace kvt::host {

namespace {

struct Range {
  char32_t first;
  char32_t last;
};

// Characters terminals draw two columns wide: Hangul Jamo, CJK radicals to
// Yi, Hangul syllables, compatibility ideographs, vertical and small forms,
// full-width forms and signs, and the supplementary ideographic planes.
constexpr Range kWide[] = {
    {0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF},
    {0x4E00, 0x9FFF}, {0xA000, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},
    {0xFE30, 0xFE4F}, {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0x20000, 0x3FFFD},
};

int Width(char32_t c) {
  for (const Range& r : kWide) {
    if (c >= r.first && c <= r.last) return 2;
  }
  return 1;
}

bool Control(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

// The length of the well-formed UTF-8 sequence at the start of s and its
// code point; 0 when the first byte does not start one.
std::size_t Decode(std::string_view s, char32_t& c) {
  const auto b = static_cast<std::uint8_t>(s[0]);
  std::size_t n = 0;
  if (b < 0x80) {
    c = b;
    return 1;
  }
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
  } else {
    return 0;
  }
  if (s.size() < n) return 0;
  c = b & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k) {
    const auto t = static_cast<std::uint8_t>(s[k]);
    if ((t & 0xC0) != 0x80) return 0;
    c = c << 6 | (t & 0x3F);
  }
  // Overlong forms, surrogates and values past Unicode are not characters.
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kLeast[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return n;
}

}  // namespace

int AppendFitted(std::string& out, std::string_view text, int columns, bool pad) {
  int used = 0;
  while (!text.empty()) {
    char32_t c = 0;
    std::size_t n = Decode(text, c);
    bool printable = n > 0 && !Control(c);
    int width = printable ? Width(c) : 1;
    if (used + width > columns) break;
    if (printable) {
      out.append(text.data(), n);
    } else {
      out.push_back('?');
      n = n > 0 ? n : 1;
    }
    used += width;
    text.remove_prefix(n);
  }
  if (pad && used < columns) out.append(static_cast<std::size_t>(columns - used), ' ');
  return used;
}

}  // namespace kvt::host

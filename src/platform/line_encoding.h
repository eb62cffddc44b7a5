// The encoding of the text on the line. Inside, the system is Shift-JIS;
// with another encoding, what the line brings is decoded before the screen
// and what the user types is encoded before the line. Transfers, the log
// files, a program's SEND and what its waits search keep the line's bytes.
#pragma once

#include <cstdint>
#include <string_view>

namespace kvt {

enum class LineEncoding : std::uint8_t {
  kShiftJis,  // the system's own: nothing is converted
  kUtf8,
  kEucJp,
};

// The name the command line takes and the status line shows.
constexpr std::string_view LineEncodingName(LineEncoding encoding) {
  switch (encoding) {
    case LineEncoding::kShiftJis:
      return "sjis";
    case LineEncoding::kUtf8:
      return "utf-8";
    case LineEncoding::kEucJp:
      return "euc-jp";
  }
  return "sjis";
}

}  // namespace kvt

// The backslash escapes of the send-line editors: a backslash followed by
// one of these characters stands for one control byte when the line is
// sent. The text uploader knows two more letters ("r" and "l"); the
// editors do not.
#pragma once

#include <cstdint>

namespace kvt {

struct SendEscape {
  std::uint8_t letter;  // the character after the backslash
  std::uint8_t byte;    // the byte sent for the pair
};

inline constexpr SendEscape kSendEscapes[] = {
    {'^', 0x1B}, {'t', 0x09}, {'\\', '\\'}, {'c', 0x03}, {'s', 0x13}, {'q', 0x11}, {'x', 0x18},
};

// The byte a backslash and this letter stand for; -1 when the pair is no
// escape and both characters are sent as they are.
inline int SendEscapeByte(std::uint8_t letter) {
  for (const SendEscape& e : kSendEscapes) {
    if (e.letter == letter) return e.byte;
  }
  return -1;
}

// The letter that stands for a control byte typed into the one-line
// editor (ESC, TAB, a backslash, 03h, 13h, 11h, 18h); 0 for any other.
inline std::uint8_t SendEscapeLetter(std::uint8_t byte) {
  for (const SendEscape& e : kSendEscapes) {
    if (e.byte == byte) return e.letter;
  }
  return 0;
}

}  // namespace kvt

// Keys as the keyboard BIOS reports them: 16 bits, scan code high and
// character low, as a US-layout PC/AT keyboard gives them. Shared by the
// terminal key decoder and the key-file reader, so a key typed and a key
// named in a file are the same pair.
#pragma once

#include <cstdint>
#include <optional>

#include "host/video/cp932_table.h"

namespace kvt::host::bios {

constexpr std::uint16_t Key(std::uint8_t scan, std::uint8_t ch) {
  return static_cast<std::uint16_t>(scan << 8 | ch);
}

// Extended keys: scan code, character 0.
inline constexpr std::uint16_t kF1 = 0x3B00;  // F2..F10 follow: 3Ch..44h
inline constexpr std::uint16_t kHome = 0x4700;
inline constexpr std::uint16_t kUp = 0x4800;
inline constexpr std::uint16_t kPageUp = 0x4900;
inline constexpr std::uint16_t kLeft = 0x4B00;
inline constexpr std::uint16_t kRight = 0x4D00;
inline constexpr std::uint16_t kEnd = 0x4F00;
inline constexpr std::uint16_t kDown = 0x5000;
inline constexpr std::uint16_t kPageDown = 0x5100;
inline constexpr std::uint16_t kInsert = 0x5200;
inline constexpr std::uint16_t kDelete = 0x5300;
inline constexpr std::uint16_t kShiftTab = 0x0F00;
// Keys with a character.
inline constexpr std::uint16_t kEnter = 0x1C0D;
inline constexpr std::uint16_t kEscape = 0x011B;
inline constexpr std::uint16_t kBackspace = 0x0E08;
inline constexpr std::uint16_t kTab = 0x0F09;

// F1 to F10 (n 1..10).
constexpr std::uint16_t FunctionKey(int n) {
  return static_cast<std::uint16_t>(kF1 + ((n - 1) << 8));
}

// The key that types the ASCII character (0-7Fh), Ctrl combinations for
// the control characters (Backspace for 08h, Tab, Enter, Esc).
std::uint16_t AsciiKey(std::uint8_t ch);
// Alt with a letter (either case): its scan code, character 0. Nothing for
// other characters (Alt with a digit gives scan codes 78h-81h, which the
// system would take for text, 81h even for a Shift-JIS lead byte).
std::optional<std::uint16_t> AltKey(char ch);
// Ctrl with a letter (either case) or one of @ [ \ ] ^ _: the control
// character with the scan code of the key. Nothing for other characters.
std::optional<std::uint16_t> CtrlKey(char ch);

// One typed character as BIOS keys: one key, or the two keys of a
// double-byte character (lead, then trail; scan code 0), which are queued
// back to back.
struct KeyStroke {
  std::uint16_t keys[2] = {0, 0};
  std::uint8_t count = 0;  // 0: nothing (the character has no Shift-JIS code)
  bool operator==(const KeyStroke&) const = default;
};

constexpr KeyStroke Stroke(std::uint16_t key) {
  return KeyStroke{{key, 0}, 1};
}

// The keys of a Unicode character: ASCII as AsciiKey, half-width katakana
// U+FF61-FF9F as A1h-DFh, everything else through CP932. count 0 when
// Shift-JIS cannot hold it.
KeyStroke StrokeForCharacter(char32_t c, const Cp932Table& table);

}  // namespace kvt::host::bios

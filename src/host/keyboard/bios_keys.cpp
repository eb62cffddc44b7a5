#include "host/keyboard/bios_keys.h"

namespace kvt::host::bios {

namespace {

// Scan codes of the US layout for 20h-7Fh (shifted characters share the
// key of their unshifted one).
// clang-format off
constexpr std::uint8_t kPrintableScan[96] = {
    // space ! " # $ % & ' ( ) * + , - . /
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,
    // 0 1 2 3 4 5 6 7 8 9 : ; < = > ?
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,
    // @ A B C D E F G H I J K L M N O
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    // P Q R S T U V W X Y Z [ \ ] ^ _
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,
    // ` a b c d e f g h i j k l m n o
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    // p q r s t u v w x y z { | } ~ DEL (Ctrl-Backspace)
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29, 0x0E,
};
// clang-format on

}  // namespace

std::uint16_t AsciiKey(std::uint8_t ch) {
  switch (ch) {
    case 0x00:
      return Key(0x03, 0x00);  // Ctrl-2
    case 0x08:
      return kBackspace;
    case 0x09:
      return kTab;
    case 0x0A:
      return Key(0x24, 0x0A);  // Ctrl-J
    case 0x0D:
      return kEnter;
    case 0x1B:
      return kEscape;
    case 0x1C:
      return Key(0x2B, 0x1C);  // Ctrl-backslash
    case 0x1D:
      return Key(0x1B, 0x1D);  // Ctrl-]
    case 0x1E:
      return Key(0x07, 0x1E);  // Ctrl-6 (^)
    case 0x1F:
      return Key(0x0C, 0x1F);  // Ctrl-minus (_)
    default:
      break;
  }
  if (ch < 0x20) return Key(kPrintableScan['@' - 0x20 + ch], ch);  // Ctrl-letter
  if (ch < 0x80) return Key(kPrintableScan[ch - 0x20], ch);
  return Key(0, ch);
}

std::optional<std::uint16_t> AltKey(char ch) {
  if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  if (ch >= 'A' && ch <= 'Z') return Key(kPrintableScan[ch - 0x20], 0);
  return std::nullopt;
}

std::optional<std::uint16_t> CtrlKey(char ch) {
  if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  if ((ch >= 'A' && ch <= 'Z') || ch == '@' || ch == '[' || ch == '\\' || ch == ']' || ch == '^' ||
      ch == '_') {
    auto control = static_cast<std::uint8_t>(ch & 0x1F);
    // Ctrl-H, -I, -M and -[ are the characters of Backspace, Tab, Enter and
    // Esc, but typed with the letter keys.
    return Key(kPrintableScan[ch - 0x20], control);
  }
  return std::nullopt;
}

KeyStroke StrokeForCharacter(char32_t c, const Cp932Table& table) {
  if (c < 0x80) return Stroke(AsciiKey(static_cast<std::uint8_t>(c)));
  if (c >= 0xFF61 && c <= 0xFF9F)
    return Stroke(Key(0, static_cast<std::uint8_t>(c - 0xFF61 + 0xA1)));
  ShiftJisCode code = table.FromUnicode(c);
  if (code.size == 1) return Stroke(AsciiKey(code.bytes[0]));
  if (code.size == 2) return KeyStroke{{Key(0, code.bytes[0]), Key(0, code.bytes[1])}, 2};
  return {};
}

}  // namespace kvt::host::bios

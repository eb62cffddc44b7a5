#include "host/keyboard/key_decoder.h"

namespace kvt::host {

namespace {

constexpr std::uint16_t kAltLeftBracket = 0x1A00;
constexpr std::uint16_t kAltO = 0x1800;

// Keypad keys in application mode (ESC O j .. ESC O y): the key and its
// character, as with Num Lock on.
struct KeypadKey {
  std::uint8_t final_byte;
  std::uint16_t key;
};
constexpr KeypadKey kKeypad[] = {
    {'j', bios::Key(0x37, '*')}, {'k', bios::Key(0x4E, '+')}, {'l', bios::Key(0x33, ',')},
    {'m', bios::Key(0x4A, '-')}, {'n', bios::Key(0x53, '.')}, {'o', bios::Key(0x35, '/')},
    {'p', bios::Key(0x52, '0')}, {'q', bios::Key(0x4F, '1')}, {'r', bios::Key(0x50, '2')},
    {'s', bios::Key(0x51, '3')}, {'t', bios::Key(0x4B, '4')}, {'u', bios::Key(0x4C, '5')},
    {'v', bios::Key(0x4D, '6')}, {'w', bios::Key(0x47, '7')}, {'x', bios::Key(0x48, '8')},
    {'y', bios::Key(0x49, '9')},
};

// Final bytes shared by CSI and SS3 (modifiers, when sent, are ignored).
std::uint16_t CursorFinal(std::uint8_t final_byte) {
  switch (final_byte) {
    case 'A':
    case 'a':  // rxvt: with Shift or Ctrl
      return bios::kUp;
    case 'B':
    case 'b':
      return bios::kDown;
    case 'C':
    case 'c':
      return bios::kRight;
    case 'D':
    case 'd':
      return bios::kLeft;
    case 'H':
      return bios::kHome;
    case 'F':
      return bios::kEnd;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return bios::FunctionKey(final_byte - 'P' + 1);
    default:
      return 0;
  }
}

// ESC [ n ~ (and rxvt's $ ^ @ for Shift, Ctrl, both).
std::uint16_t TildeKey(int n) {
  switch (n) {
    case 1:
    case 7:
      return bios::kHome;
    case 2:
      return bios::kInsert;
    case 3:
      return bios::kDelete;
    case 4:
    case 8:
      return bios::kEnd;
    case 5:
      return bios::kPageUp;
    case 6:
      return bios::kPageDown;
    default:
      break;
  }
  if (n >= 11 && n <= 15) return bios::FunctionKey(n - 10);
  if (n >= 17 && n <= 21) return bios::FunctionKey(n - 11);
  return 0;  // F11, F12 and beyond: the keyboard BIOS has none
}

}  // namespace

void KeyDecoder::Feed(std::uint8_t byte, Nanos now) {
  // A byte that comes after the deadline does not continue what waited.
  if (Timed() && now >= deadline_) Expire();
  switch (state_) {
    case State::kGround:
      Ground(byte, now);
      break;
    case State::kEscape:
      Escape(byte, now);
      break;
    case State::kCsi:
      Csi(byte, now);
      break;
    case State::kLinuxFunction:
      LinuxFunction(byte);
      break;
    case State::kSs3:
      Ss3(byte, now);
      break;
    case State::kUtf8:
      Utf8(byte, now);
      break;
  }
}

void KeyDecoder::Tick(Nanos now) {
  if (Timed() && now >= deadline_) Expire();
}

void KeyDecoder::Expire() {
  switch (state_) {
    case State::kEscape:
      Emit(bios::kEscape);
      break;
    case State::kCsi:
      // ESC [ alone was Alt-[.
      if (parameter_count_ == 0 && !private_marker_ && !intermediate_) Emit(kAltLeftBracket);
      break;
    case State::kSs3:
      if (parameter_count_ == 0) Emit(kAltO);
      break;
    case State::kGround:
    case State::kUtf8:
    case State::kLinuxFunction:
      break;
  }
  state_ = State::kGround;
}

void KeyDecoder::StartSequence(State state, Nanos now) {
  state_ = state;
  deadline_ = now + kEscapeTimeout;
  parameter_count_ = 0;
  private_marker_ = false;
  intermediate_ = false;
  for (auto& p : parameters_) p = 0;
}

void KeyDecoder::Ground(std::uint8_t byte, Nanos now) {
  if (byte == 0x1B) {
    StartSequence(State::kEscape, now);
    return;
  }
  if (byte < 0x80) {
    // DEL is what the Backspace key sends on most terminals.
    Emit(byte == 0x7F ? bios::kBackspace : bios::AsciiKey(byte));
    return;
  }
  std::uint8_t length = byte >= 0xC2 && byte <= 0xDF   ? 2
                        : byte >= 0xE0 && byte <= 0xEF ? 3
                        : byte >= 0xF0 && byte <= 0xF4 ? 4
                                                       : 0;
  if (length == 0) {
    sink_.Unmappable();  // not the start of a UTF-8 character
    return;
  }
  code_point_ = byte & (0xFF >> (length + 1));
  utf8_length_ = length;
  utf8_left_ = static_cast<std::uint8_t>(length - 1);
  state_ = State::kUtf8;
}

void KeyDecoder::Utf8(std::uint8_t byte, Nanos now) {
  if ((byte & 0xC0) != 0x80) {
    sink_.Unmappable();  // cut short; the byte starts something new
    state_ = State::kGround;
    Ground(byte, now);
    return;
  }
  code_point_ = code_point_ << 6 | (byte & 0x3F);
  if (--utf8_left_ > 0) return;
  state_ = State::kGround;
  constexpr char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
  bool valid = code_point_ >= kLeast[utf8_length_] && code_point_ <= 0x10FFFF &&
               !(code_point_ >= 0xD800 && code_point_ <= 0xDFFF);
  if (!valid) {
    sink_.Unmappable();
    return;
  }
  const bios::KeyStroke stroke = bios::StrokeForCharacter(code_point_, table_);
  if (stroke.count == 0) {
    sink_.Foreign(code_point_);
  } else {
    sink_.Emit(stroke);
  }
}

void KeyDecoder::Escape(std::uint8_t byte, Nanos now) {
  if (byte == '[') {
    StartSequence(State::kCsi, now);
    return;
  }
  if (byte == 'O') {
    StartSequence(State::kSs3, now);
    return;
  }
  state_ = State::kGround;
  if (auto alt = bios::AltKey(static_cast<char>(byte))) {
    Emit(*alt);
    return;
  }
  // Not an Alt combination the BIOS has: the Esc key, then the byte on its
  // own (a second ESC starts anew).
  Emit(bios::kEscape);
  Ground(byte, now);
}

void KeyDecoder::Csi(std::uint8_t byte, Nanos now) {
  deadline_ = now + kEscapeTimeout;  // a long sequence may come in pieces
  if (byte >= '0' && byte <= '9') {
    if (parameter_count_ == 0) parameter_count_ = 1;
    if (parameter_count_ <= kMaxParameters) {
      std::uint16_t& p = parameters_[parameter_count_ - 1];
      p = static_cast<std::uint16_t>(p >= 1000 ? 9999 : p * 10 + (byte - '0'));
    }
    return;
  }
  if (byte == ';') {
    if (parameter_count_ == 0) parameter_count_ = 1;
    if (parameter_count_ <= kMaxParameters) ++parameter_count_;
    return;
  }
  if (byte >= 0x3C && byte <= 0x3F) {  // < = > ? : a report, not a key
    private_marker_ = true;
    return;
  }
  if (byte >= 0x20 && byte <= 0x2F && byte != '$') {
    intermediate_ = true;
    return;
  }
  if (byte == '[' && parameter_count_ == 0 && !private_marker_ && !intermediate_) {
    state_ = State::kLinuxFunction;
    return;
  }
  if ((byte >= 0x40 && byte <= 0x7E) || byte == '$') {
    state_ = State::kGround;
    if (!private_marker_ && !intermediate_) CsiFinal(byte);
    return;
  }
  // A control byte inside the sequence: the sequence is abandoned and the
  // byte taken on its own.
  state_ = State::kGround;
  Ground(byte, now);
}

void KeyDecoder::CsiFinal(std::uint8_t final_byte) {
  if (final_byte == '~' || final_byte == '$' || final_byte == '^' || final_byte == '@') {
    if (std::uint16_t key = TildeKey(parameters_[0])) Emit(key);
    return;
  }
  if (final_byte == 'Z') {
    Emit(bios::kShiftTab);
    return;
  }
  if (std::uint16_t key = CursorFinal(final_byte)) Emit(key);
}

void KeyDecoder::LinuxFunction(std::uint8_t byte) {
  state_ = State::kGround;
  if (byte >= 'A' && byte <= 'E') Emit(bios::FunctionKey(byte - 'A' + 1));
}

void KeyDecoder::Ss3(std::uint8_t byte, Nanos now) {
  deadline_ = now + kEscapeTimeout;
  if ((byte >= '0' && byte <= '9') || byte == ';') {
    parameter_count_ = 1;  // a modifier, ignored
    return;
  }
  state_ = State::kGround;
  if (byte >= 0x40 && byte <= 0x7E) {
    Ss3Final(byte);
    return;
  }
  Ground(byte, now);
}

void KeyDecoder::Ss3Final(std::uint8_t final_byte) {
  if (final_byte == 'M') {
    Emit(bios::kEnter);  // keypad Enter
    return;
  }
  for (const KeypadKey& k : kKeypad) {
    if (k.final_byte == final_byte) {
      Emit(k.key);
      return;
    }
  }
  if (std::uint16_t key = CursorFinal(final_byte)) Emit(key);
}

}  // namespace kvt::host

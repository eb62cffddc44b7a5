/*
 * Reads settings from a byte stream, one byte per Feed call, and hands them to target_. In plain
 * text a '*' announces a key letter. Flag letters act at once; the others skip the rest of their
 * line up to LF and take the value from the next line, up to CR or the length limit. Finish closes
 * a value that the input ended without a CR and leaves the parser ready for new input.
 */
#include "core/kvti_parser.h"

#include "platform/control_codes.h"

namespace kvt {

namespace {
bool IsSingleCharacterKey(std::uint8_t key) {
  return key == 'A' || key == 'H' || key == 'M';
}
}  // namespace

void KvtiParser::Reset() {
  state_ = State::kText;
  key_ = 0;
  stored_ = 0;
  entry_ = 1;
  escaped_ = false;
  settings_text_.fill(0);
}

std::uint8_t* KvtiParser::ValueBuffer() {
  StartupSettings& s = target_.Settings();
  switch (key_) {
    case 'P':
      return s.program_pattern.data();
    case 'U':
      return s.upload_pattern.data();
    case 'B':
      return s.binary_pattern.data();
    case 'D':
      return s.shell_path.data();
    case 'E':
      // entry_ runs from 1 to kDosMenuItems - 1; entry 0 is not filled here.
      return s.dos_menu_items[static_cast<std::size_t>(entry_)].data();
    case 'R':
      return settings_text_.data();
    case 'I':
      return ignored_text_.data();
    default:
      return nullptr;  // single-character keys
  }
}

// Number of bytes after which a value ends by itself. StoreValueByte then writes the zero at this
// index, so a text buffer needs one byte more: six for 'I'.
int KvtiParser::ValueLimit() const {
  switch (key_) {
    case 'I':
      return 5;
    case 'D':
      return kShellPathSize - 1;
    case 'E':
      return kDosMenuItemSize - 1;
    case 'A':
    case 'H':
    case 'M':
      return 1;
    default:
      return kPatternSize - 1;
  }
}

void KvtiParser::EndValue() {
  if (key_ == 'R') {
    if (stored_ > 0) target_.ApplySettingsString(settings_text_.data());
    settings_text_.fill(0);
  }
  escaped_ = false;
  // One 'E' key covers several lines. Going back to kKeyLine skips what is left of this line, up
  // to its LF, before the next entry is taken.
  if (key_ == 'E' && entry_ < kDosMenuItems - 1) {
    ++entry_;
    stored_ = 0;
    state_ = State::kKeyLine;
    return;
  }
  state_ = State::kText;
}

void KvtiParser::StoreValueByte(std::uint8_t byte) {
  if (IsSingleCharacterKey(key_)) {
    StartupSettings& s = target_.Settings();
    if (key_ == 'A') s.startup_colour = byte;
    if (key_ == 'H') target_.SetUartWriteDelay(byte);
    if (key_ == 'M' && (byte == '2' || byte == '3'))
      s.com_port = static_cast<std::uint8_t>(byte - '0');
    EndValue();
    return;
  }
  std::uint8_t* buffer = ValueBuffer();
  buffer[stored_++] = byte;
  if (stored_ == ValueLimit()) {
    buffer[stored_] = 0;
    EndValue();
  }
}

void KvtiParser::Feed(std::uint8_t byte) {
  switch (state_) {
    case State::kText:
      if (byte == '*') state_ = State::kKey;
      return;
    case State::kKey: {
      StartupSettings& s = target_.Settings();
      // Set before the switch so that flags and unknown letters fall back to text. In "**C" the
      // second star counts as an unknown key, and the C is plain text.
      state_ = State::kText;
      switch (byte) {
        case 'C':
          s.start_in_line_editor = 1;
          return;
        case 'L':
          s.backlog_file_kept = 1;
          return;
        case 'S':
          s.beep_off = 1;
          return;
        case 'V':
          s.bright_background = 1;
          return;
        case 'J':
          target_.SetLfAfterReceivedCr();
          return;
        case 'K':
          target_.SetLfAfterSentCr();
          return;
        case 'P':
        case 'U':
        case 'I':
        case 'R':
        case 'E':
        case 'D':
        case 'B':
        case 'A':
        case 'H':
        case 'M':
          key_ = byte;
          stored_ = 0;
          entry_ = 1;
          escaped_ = false;
          state_ = State::kKeyLine;
          return;
        default:
          return;
      }
    }
    case State::kKeyLine:
      if (byte == kLf) state_ = State::kValue;
      return;
    case State::kValue:
      if (escaped_) {
        escaped_ = false;
        StoreValueByte(byte);
        return;
      }
      if (key_ == 'I' && byte == '\\') {
        escaped_ = true;
        return;
      }
      if (key_ == 'E' && byte == kLf) return;
      if (byte == kCr) {
        // An empty value writes nothing, so the earlier setting stays. Single-character keys have
        // no buffer to terminate.
        if (stored_ > 0 && !IsSingleCharacterKey(key_)) ValueBuffer()[stored_] = 0;
        EndValue();
        return;
      }
      StoreValueByte(byte);
      return;
  }
}

void KvtiParser::Finish() {
  if (state_ == State::kValue && stored_ > 0 && !IsSingleCharacterKey(key_)) {
    ValueBuffer()[stored_] = 0;
    // Has to come before Reset, which blanks settings_text_.
    if (key_ == 'R') target_.ApplySettingsString(settings_text_.data());
  }
  Reset();
}

}  // namespace kvt

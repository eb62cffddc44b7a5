#include "console/line_input.h"

#include <algorithm>

#include "console/beep.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "console/terminal_output.h"
#include "console/wait_key.h"
#include "platform/control_codes.h"
#include "platform/strings.h"
#include "system/system.h"

namespace kvt {

namespace {

// What a key did to the call.
enum class Outcome : std::uint8_t {
  kGoOn,  // the next key, if the mode takes one
  kEnd,   // the call ends
  kLead,  // the key is a lead byte: its trail comes next
};

class Editor {
 public:
  Editor(System& sys, const LineInputSettings& settings, int field_size, bool echo,
         bool stop_when_full)
      : sys_(sys),
        set_(settings),
        st_(sys.console.line_input),
        n_(std::clamp(field_size, 1, kLineInputMax)),
        echo_(echo),
        stop_when_full_(stop_when_full) {}

  LineInputResult Run(std::uint8_t* text, std::uint8_t text_end);

 private:
  std::uint8_t* buf() { return st_.edit.data(); }
  int MaxLength() const { return n_ - 1; }
  bool Lead(std::uint8_t b) { return IsLeadByte(sys_, b); }

  void Enter(const std::uint8_t* text, std::uint8_t text_end);
  void Leave(std::uint8_t* text, std::uint8_t text_end);
  std::uint8_t NextKey();

  void ReplaceIfUntouched(std::uint8_t key);
  Outcome Take(std::uint8_t key);
  Outcome TakeTrail(std::uint8_t trail);
  Outcome FromEndingKeys(std::uint8_t key);
  bool IsEndingKey(std::uint8_t key) const;

  Outcome Insert(std::uint8_t first, std::uint8_t second, int count);
  Outcome RefuseFull();
  void DeleteBefore();
  void DeleteAt();
  void Left();
  void Right();
  void ClearField();
  void CutLoneLead();

  void Place(int index) { SetCursor(sys_, st_.start_row, st_.start_column + index); }
  void BlankFrom(int index);
  // After a deletion: the field from the cursor on, drawn again.
  void RedrawAfterDelete();
  void DrawTail();
  void BlockCursor(bool on);

  System& sys_;
  const LineInputSettings& set_;
  LineInputState& st_;
  const int n_;
  const bool echo_;
  const bool stop_when_full_;
  int length_ = 0;
  int index_ = 0;
  std::uint8_t lead_ = 0;   // the lead byte a kLead outcome stands for
  bool untouched_ = false;  // no key has reached a replaceable text yet
  LineInputResult result_;
};

void Editor::Enter(const std::uint8_t* text, std::uint8_t text_end) {
  length_ = 0;
  while (length_ < MaxLength() && text[length_] != text_end) {
    buf()[length_] = text[length_];
    ++length_;
  }
  CutLoneLead();
  buf()[length_] = 0;
  const ScreenCursor start = GetCursor(sys_);
  st_.start_row = start.row;
  st_.start_column = start.column;
  index_ = set_.keep_position ? std::min<int>(st_.kept_index, length_) : length_;
  untouched_ = set_.replace_untouched && length_ != 0;
  if (!echo_) return;
  for (int i = 0; i < length_; ++i) TerminalOutput(sys_, buf()[i]);
  if (set_.keep_position) {
    SetCursor(sys_, st_.start_row, st_.kept_column);
  } else {
    Place(index_);
  }
  BlockCursor(true);
}

void Editor::Leave(std::uint8_t* text, std::uint8_t text_end) {
  std::copy_n(buf(), length_, text);
  text[length_] = text_end;
  const ScreenCursor at = GetCursor(sys_);
  st_.kept_index = static_cast<std::uint8_t>(index_);
  st_.kept_length = static_cast<std::uint8_t>(length_);
  st_.kept_row = at.row;
  st_.kept_column = at.column;
  result_.length = length_;
  result_.cursor_index = index_;
}

// The next key after one was handled, or 0 when the call is to return.
std::uint8_t Editor::NextKey() {
  switch (set_.mode) {
    case LineInputMode::kWaitingKey:
      return ReadKey(sys_);
    case LineInputMode::kGivenKey:
      return 0;
    case LineInputMode::kEdit:
    case LineInputMode::kGivenThenEdit:
      break;
  }
  return WaitKey(sys_);
}

LineInputResult Editor::Run(std::uint8_t* text, std::uint8_t text_end) {
  Enter(text, text_end);
  std::uint8_t key = 0;
  switch (set_.mode) {
    case LineInputMode::kGivenKey:
    case LineInputMode::kGivenThenEdit:
      key = set_.given_key;
      break;
    case LineInputMode::kWaitingKey:
      key = ReadKey(sys_);
      break;
    case LineInputMode::kEdit:
      key = WaitKey(sys_);
      break;
  }
  while (key != 0) {
    result_.last_key = key;
    ReplaceIfUntouched(key);
    Outcome outcome;
    if (st_.pending_lead != 0) {
      outcome = TakeTrail(key);
    } else if (Lead(key)) {
      lead_ = key;
      outcome = Outcome::kLead;
    } else {
      result_.key_taken = true;
      outcome = Take(key);
    }
    if (outcome == Outcome::kEnd) break;
    if (outcome == Outcome::kLead) {
      st_.pending_lead = lead_;
      st_.pair_room = index_ < n_ - 2;
      // The trail follows at once; a returning mode may still end between
      // the two, and the lead waits for the next call.
      key = NextKey();
      continue;
    }
    if (set_.mode == LineInputMode::kWaitingKey || set_.mode == LineInputMode::kGivenKey) break;
    key = WaitKey(sys_);
  }
  Leave(text, text_end);
  return result_;
}

// The first key decides what becomes of a replaceable text: a character
// (single byte or the lead of a pair) empties the field before it goes in;
// any other key leaves the text to be taken or edited as it stands.
void Editor::ReplaceIfUntouched(std::uint8_t key) {
  if (!untouched_) return;
  untouched_ = false;
  if (st_.pending_lead != 0 || key < 0x20 || IsEndingKey(key)) return;
  ClearField();
}

// The key after a lead byte is its trail, whatever it is: the pair goes
// in together, or is refused when the field has no room for both.
Outcome Editor::TakeTrail(std::uint8_t trail) {
  const std::uint8_t lead = st_.pending_lead;
  st_.pending_lead = 0;
  if (!st_.pair_room) return RefuseFull();
  result_.key_taken = true;
  return Insert(lead, trail, 2);
}

Outcome Editor::Take(std::uint8_t key) {
  if (key == kCr) return Outcome::kEnd;
  if (key == kDeletePrefix) {
    const std::uint8_t next = ReadKey(sys_);
    if (next == 'D') {
      DeleteAt();
      return Outcome::kGoOn;
    }
    const std::uint8_t as = next == 0 ? kEsc : next;
    result_.last_key = as;
    return FromEndingKeys(as);
  }
  return FromEndingKeys(key);
}

bool Editor::IsEndingKey(std::uint8_t key) const {
  return std::find(set_.ending_keys.begin(), set_.ending_keys.end(), key) != set_.ending_keys.end();
}

// The key from the ending keys on: also what follows a 1Dh or an ESC.
Outcome Editor::FromEndingKeys(std::uint8_t key) {
  for (;;) {
    if (IsEndingKey(key)) return Outcome::kEnd;
    switch (key) {
      case kBs:
        DeleteBefore();
        return Outcome::kGoOn;
      case kCursorLeft:
        Left();
        return Outcome::kGoOn;
      case kCursorRight:
        Right();
        return Outcome::kGoOn;
      case kSub:
        ClearField();
        return Outcome::kGoOn;
      case kEsc: {
        const std::uint8_t next = WaitKey(sys_);
        if (next == 'D') {
          DeleteAt();
          return Outcome::kGoOn;
        }
        result_.last_key = next;
        key = next;
        continue;
      }
      default:
        break;
    }
    if (key < 0x20) {
      Beep(sys_);
      return Outcome::kGoOn;
    }
    // A double-byte character typed after the prefix is still one unit:
    // its lead byte alone would leave half a character in the text.
    if (Lead(key)) {
      lead_ = key;
      return Outcome::kLead;
    }
    if (index_ >= MaxLength()) return RefuseFull();
    return Insert(key, 0, 1);
  }
}

Outcome Editor::RefuseFull() {
  Beep(sys_);
  result_.refused = true;
  return stop_when_full_ ? Outcome::kEnd : Outcome::kGoOn;
}

// A cut never leaves the first byte of a pair at the end of the text.
void Editor::CutLoneLead() {
  if (length_ > 0 && ByteClass(sys_, buf(), length_ - 1) == ByteKind::kLead) --length_;
}

Outcome Editor::Insert(std::uint8_t first, std::uint8_t second, int count) {
  const int from = index_;
  const int tail_length = length_ - index_;
  std::copy_n(buf() + index_, tail_length, st_.tail.data());
  buf()[index_++] = first;
  if (count == 2) buf()[index_++] = second;
  const int kept = std::min(tail_length, MaxLength() - index_);
  std::copy_n(st_.tail.data(), kept, buf() + index_);
  length_ = index_ + kept;
  if (kept < tail_length) {
    CutLoneLead();
    length_ = std::max(length_, index_);
  }
  buf()[length_] = 0;
  if (echo_) {
    BlockCursor(false);
    BlankFrom(from);
    Place(from);
    TerminalOutput(sys_, first);
    if (count == 2) TerminalOutput(sys_, second);
    DrawTail();
    Place(index_);
    BlockCursor(true);
  }
  return Outcome::kGoOn;
}

void Editor::DeleteBefore() {
  if (index_ == 0) {
    Beep(sys_);
    return;
  }
  const int count = index_ >= 2 && ByteClass(sys_, buf(), index_ - 2) == ByteKind::kLead ? 2 : 1;
  std::copy(buf() + index_, buf() + length_ + 1, buf() + index_ - count);
  index_ -= count;
  length_ -= count;
  RedrawAfterDelete();
}

void Editor::RedrawAfterDelete() {
  if (!echo_) return;
  BlockCursor(false);
  BlankFrom(index_);
  Place(index_);
  DrawTail();
  Place(index_);
  BlockCursor(true);
}

void Editor::DeleteAt() {
  if (index_ >= MaxLength() || index_ >= length_) {
    Beep(sys_);
    return;
  }
  const int count = index_ + 1 < length_ && Lead(buf()[index_]) ? 2 : 1;
  std::copy(buf() + index_ + count, buf() + length_ + 1, buf() + index_);
  length_ -= count;
  RedrawAfterDelete();
}

void Editor::Left() {
  if (index_ == 0) {
    Beep(sys_);
    result_.refused = true;
    return;
  }
  if (!echo_) return;
  const ByteKind before = ByteClass(sys_, buf(), index_ - 1);
  const int count = before == ByteKind::kSingle ? 1 : 2;
  BlockCursor(false);
  index_ = std::max(index_ - count, 0);
  Place(index_);
  BlockCursor(true);
}

void Editor::Right() {
  if (index_ >= MaxLength() || index_ >= length_) {
    Beep(sys_);
    result_.refused = true;
    return;
  }
  if (!echo_) return;
  const int count = ByteClass(sys_, buf(), index_) == ByteKind::kLead ? 2 : 1;
  BlockCursor(false);
  index_ = std::min(index_ + count, length_);
  Place(index_);
  BlockCursor(true);
}

void Editor::ClearField() {
  length_ = 0;
  index_ = 0;
  buf()[0] = 0;
  if (!echo_) return;
  BlockCursor(false);
  Place(0);
  for (int i = 0; i < n_; ++i) PutRaw(sys_, ' ');
  Place(0);
  BlockCursor(true);
}

// Blanks from the text index to the end of the field (n cells from its
// start); the cursor is left anywhere.
void Editor::BlankFrom(int index) {
  Place(index);
  for (int i = index; i < n_ && st_.start_column + i < kScreenColumns; ++i) PutRaw(sys_, ' ');
}

// The text from the cursor index on, at the screen cursor.
void Editor::DrawTail() {
  PrintCounted(sys_, buf() + index_, 0, length_ - index_);
}

// The cells of the character at the cursor in the highlight colour, or back
// in the normal colour; their characters stay.
void Editor::BlockCursor(bool on) {
  if (!set_.highlight || !echo_) return;
  const std::uint8_t attr = ColourAttribute(sys_, on ? set_.highlight_colour : set_.normal_colour);
  const int cells = index_ + 1 < length_ && Lead(buf()[index_]) ? 2 : 1;
  host::VideoMemory& video = sys_.host.video;
  for (int i = 0; i < cells; ++i) {
    const int column = st_.start_column + index_ + i;
    video.Put(st_.start_row, column, host::Cell{video.At(st_.start_row, column).ch, attr});
  }
}

}  // namespace

LineInputResult LineInput(System& sys, const LineInputSettings& settings, std::uint8_t* text,
                          std::uint8_t text_end, int field_size, bool echo, bool stop_when_full) {
  Editor editor(sys, settings, field_size, echo, stop_when_full);
  return editor.Run(text, text_end);
}

}  // namespace kvt

/*
 * Turns a byte stream into screen output, keeping its progress between calls in the console state:
 * the escape count, a waiting lead byte, the kanji mode and the pending wrap. TerminalOutput first
 * tries WritePlain, which handles ordinary Shift-JIS text with little work. What that refuses goes
 * to Dispatch, where an open escape sequence takes the byte first, then a waiting lead, then the
 * action table. Since the state outlives a call, a sequence or a double-byte character may be
 * split between two strings.
 */
#include "console/terminal_output.h"

#include <array>

#include "console/beep.h"
#include "console/escape_parser.h"
#include "console/output_actions.h"
#include "console/screen.h"
#include "platform/control_codes.h"
#include "system/system.h"

namespace kvt {

namespace {

// What a byte does in the normal state. kLead bytes are single-byte
// characters while SingleByteMode is set; in the JIS kanji mode the
// printable ASCII bytes lead instead.
enum class ByteAction : std::uint8_t {
  kCharacter,
  kLead,
  kLineFeed,
  kCarriageReturn,
  kCursorRight,
  kBackspace,
  kCursorUp,
  kTab,
  kEscape,
  kBell,
  kHome,
  kClear,
};

// Bytes 80h and A0h to DFh keep the default and stay single characters. The control codes are
// assigned after the ranges, so their entries have the last word.
constexpr std::array<ByteAction, 256> MakeActions() {
  std::array<ByteAction, 256> table{};
  for (ByteAction& action : table) action = ByteAction::kCharacter;
  for (int b = 0x81; b <= 0x9F; ++b) table[b] = ByteAction::kLead;
  for (int b = 0xE0; b <= 0xFF; ++b) table[b] = ByteAction::kLead;
  table[kLf] = ByteAction::kLineFeed;
  table[kCr] = ByteAction::kCarriageReturn;
  table[kCursorRight] = ByteAction::kCursorRight;
  table[kBs] = ByteAction::kBackspace;
  table[kCursorUp] = ByteAction::kCursorUp;
  table[kTab] = ByteAction::kTab;
  table[kEsc] = ByteAction::kEscape;
  table[kBel] = ByteAction::kBell;
  table[kHome] = ByteAction::kHome;
  table[kSub] = ByteAction::kClear;
  return table;
}

constexpr std::array<ByteAction, 256> kActions = MakeActions();

constexpr int kRawLimit = 80;

bool IsJisByte(std::uint8_t byte) {
  return byte >= 0x21 && byte <= 0x7E;
}

// In the kanji mode a byte from 21h to 7Eh waits as a lead; any other byte that gets here, such as
// a space, ends the mode and is written as a single character, even if it is a Shift-JIS lead.
void Character(System& sys, std::uint8_t byte, bool lead) {
  ConsoleState& con = sys.console;
  if (con.kanji_mode != 0) {
    if (IsJisByte(byte)) {
      con.pending_lead = byte;
      return;
    }
    con.kanji_mode = 0;
  } else if (lead && !con.single_byte_mode) {
    con.pending_lead = byte;
    return;
  }
  WriteSingle(sys, byte);
}

// Plain text in the Shift-JIS mode, outside any sequence: the common case,
// kept free of the dispatch below. Returns false for everything else.
bool WritePlain(System& sys, std::uint8_t byte) {
  ConsoleState& con = sys.console;
  if ((con.escape_count | con.kanji_mode) != 0) return false;
  // The byte after a lead completes the pair whatever its value, so a CR here does not act as a
  // control code.
  if (con.pending_lead != 0) {
    const std::uint8_t lead = con.pending_lead;
    con.pending_lead = 0;
    WritePair(sys, lead, byte);
    return true;
  }
  const ByteAction action = kActions[byte];
  if (action == ByteAction::kLead && !con.single_byte_mode) {
    con.pending_lead = byte;
    return true;
  }
  if (action != ByteAction::kCharacter) return false;
  // At the right margin, or with a wrap pending, WriteSingle takes over. With the margin at column
  // 79, columns 0 to 78 use the short path below.
  if (con.pending_wrap || con.cursor.column >= con.active_window.right) {
    WriteSingle(sys, byte);
    return true;
  }
  host::VideoMemory& video = sys.host.video;
  const ScreenCursor at = con.cursor;
  video.Put(at.row, at.column, host::Cell{byte, con.current_attribute});
  // The new column is at most the right margin, so the position is set without SetCursor's
  // clamping; the remembered and the hardware cursor must move together.
  con.cursor.column = static_cast<std::uint8_t>(at.column + 1);
  video.SetCursorPosition(at.row, at.column + 1);
  return true;
}

void Dispatch(System& sys, std::uint8_t byte);

}  // namespace

void TerminalOutput(System& sys, std::uint8_t byte) {
  if (!WritePlain(sys, byte)) Dispatch(sys, byte);
}

namespace {

void Dispatch(System& sys, std::uint8_t byte) {
  ConsoleState& con = sys.console;
  if (con.escape_count != 0) {
    EscapeByte(sys, byte);
    return;
  }
  // Reached only in the kanji mode: outside it WritePlain has already used up the lead.
  if (con.pending_lead != 0) {
    const std::uint8_t lead = con.pending_lead;
    con.pending_lead = 0;
    WritePair(sys, lead, byte);
    return;
  }
  switch (kActions[byte]) {
    case ByteAction::kCharacter:
      Character(sys, byte, false);
      return;
    case ByteAction::kLead:
      Character(sys, byte, true);
      return;
    case ByteAction::kLineFeed:
      LineFeed(sys);
      return;
    case ByteAction::kCarriageReturn:
      CarriageReturn(sys);
      return;
    case ByteAction::kCursorRight:
      CursorRight(sys);
      return;
    case ByteAction::kBackspace:
      Backspace(sys);
      return;
    case ByteAction::kCursorUp:
      CursorUpOne(sys);
      return;
    case ByteAction::kTab:
      Tab(sys);
      return;
    case ByteAction::kEscape:
      BeginEscape(sys);
      return;
    case ByteAction::kBell:
      Beep(sys);
      return;
    case ByteAction::kHome:
      HomeCursor(sys);
      return;
    case ByteAction::kClear:
      ClearWindow(sys);
      return;
  }
}

}  // namespace

void PrintString(System& sys, const std::uint8_t* text) {
  for (; *text != 0; ++text) TerminalOutput(sys, *text);
}

int PrintCounted(System& sys, const std::uint8_t* text, std::uint8_t terminator, int count) {
  // The choice depends on count, not on the length of the text: three bytes with a count of 80 are
  // still written raw. A terminator at text[count] is not looked at, so "AB" with a count of 2
  // returns 1 and with a count of 3 returns 0.
  const bool raw = count <= kRawLimit;
  for (int i = 0; i < count; ++i) {
    if (text[i] == terminator) return 0;
    if (raw) {
      PutRaw(sys, text[i]);
    } else {
      TerminalOutput(sys, text[i]);
    }
  }
  return 1;
}

}  // namespace kvt

#include "console/keyboard.h"

#include <algorithm>
#include <array>
#include <optional>

#include "console/beep.h"
#include "platform/control_codes.h"
#include "platform/strings.h"
#include "system/system.h"

namespace kvt {

namespace {

// How long a lead byte waits for its trail: the time the PC's 65,000 polls
// of the keyboard took.
constexpr host::Nanos kTrailWait = 100 * host::kMilli;
// The keyboard is looked at again after this much sleep.
constexpr host::Nanos kTrailPollInterval = 1 * host::kMilli;

struct KeyBytes {
  std::uint8_t first = 0;
  std::uint8_t second = 0;  // 0: a one-byte result
};

// Extended keys by scan code. Keys not listed give their scan code as one
// byte (Insert "R", End "O").
constexpr std::array<KeyBytes, 256> MakeKeyTable() {
  std::array<KeyBytes, 256> table{};
  for (int scan = 0; scan < 256; ++scan) table[scan] = KeyBytes{static_cast<std::uint8_t>(scan)};
  table[0x3B] = {kHotKeyPrefix, 0};                // F1: the main menu
  table[0x3C] = {kHotKeyPrefix, 'C'};              // F2: start of program
  table[0x3D] = {kHotKeyPrefix, 'F'};              // F3: RS-232C setting
  table[0x3E] = {kHotKeyPrefix, 'B'};              // F4: log file
  table[0x3F] = {kHotKeyPrefix, 'A'};              // F5: text file upload
  table[0x40] = {kHotKeyPrefix, 'L'};              // F6: binary file download
  table[0x41] = {kHotKeyPrefix, 'M'};              // F7: binary upload
  table[0x42] = {kHotKeyPrefix, 'O'};              // F8: line editor
  table[0x43] = {kHotKeyPrefix, 'K'};              // F9: 12-line editor
  table[0x44] = {kHotKeyPrefix, 'N'};              // F10: DOS
  table[0x23] = {kHotKeyPrefix, 'S'};              // Alt+H: help
  table[0x49] = {kHotKeyPrefix, kPageUpLetter};    // Page Up: backlog page back
  table[0x51] = {kHotKeyPrefix, kPageDownLetter};  // Page Down: backlog page on
  table[0x48] = {kCursorUp, 0};                    // cursor up
  table[0x50] = {kCursorDown, 0};                  // cursor down
  table[0x4B] = {kCursorLeft, 0};                  // cursor left
  table[0x4D] = {kCursorRight, 0};                 // cursor right
  table[0x47] = {kSub, 0};                         // Home: clear the field
  table[0x53] = {kDeletePrefix, 'D'};              // Delete
  return table;
}

constexpr std::array<KeyBytes, 256> kKeyTable = MakeKeyTable();

constexpr LineKeyBytes Csi(std::uint8_t final_byte) {
  return LineKeyBytes{{kEsc, '[', final_byte, 0}, 3};
}
constexpr LineKeyBytes CsiTilde(std::uint8_t number) {
  return LineKeyBytes{{kEsc, '[', number, '~'}, 4};
}

// Alt with a letter has the letter key's scan code; the rows of the US
// layout from their first scan code.
struct LetterRow {
  std::uint8_t first_scan;
  const char* letters;
};
constexpr LetterRow kLetterRows[] = {{0x10, "qwertyuiop"}, {0x1E, "asdfghjkl"}, {0x2C, "zxcvbnm"}};
constexpr std::uint8_t kAltHScan = 0x23;

// Extended keys as a Linux terminal sends them. Keys not listed keep the
// system's codes: the function keys, the page keys and Alt-H stay hot keys.
constexpr std::array<LineKeyBytes, 256> MakeVtKeyTable() {
  std::array<LineKeyBytes, 256> table{};
  table[0x48] = Csi('A');       // cursor up
  table[0x50] = Csi('B');       // cursor down
  table[0x4D] = Csi('C');       // cursor right
  table[0x4B] = Csi('D');       // cursor left
  table[0x47] = Csi('H');       // Home
  table[0x4F] = Csi('F');       // End
  table[0x52] = CsiTilde('2');  // Insert
  table[0x53] = CsiTilde('3');  // Delete
  table[0x0F] = Csi('Z');       // Shift-Tab
  for (const LetterRow& row : kLetterRows) {
    for (int i = 0; row.letters[i] != 0; ++i) {
      const int scan = row.first_scan + i;
      if (scan == kAltHScan) continue;  // help
      table[scan] = LineKeyBytes{{kEsc, static_cast<std::uint8_t>(row.letters[i]), 0, 0}, 2};
    }
  }
  return table;
}

constexpr std::array<LineKeyBytes, 256> kVtKeyTable = MakeVtKeyTable();

// The trail of a double-byte character, or nothing when none comes in time.
std::optional<std::uint8_t> WaitForTrail(System& sys) {
  host::KeyboardBios& keyboard = sys.host.keyboard;
  host::Clock& clock = sys.host.clock;
  const host::Nanos deadline = clock.Now() + kTrailWait;
  for (;;) {
    if (keyboard.PeekKey()) return static_cast<std::uint8_t>(keyboard.ReadKey() & 0xFF);
    const host::Nanos now = clock.Now();
    if (now >= deadline) return std::nullopt;
    sys.host.machine.WaitUntil(std::min(now + kTrailPollInterval, deadline));
  }
}

}  // namespace

namespace {

// RawKey once a key waits: kept apart so that the question asked every turn
// of the terminal loop costs no more than the question.
[[gnu::noinline]] std::uint16_t TakeKey(System& sys) {
  const std::uint16_t key = sys.host.keyboard.ReadKey();
  const std::uint8_t scan = static_cast<std::uint8_t>(key >> 8);
  const std::uint8_t ch = static_cast<std::uint8_t>(key & 0xFF);
  if (key == 0) return 0;
  // E0h marks the cursor block of the enhanced keyboard.
  if (scan != 0 && (ch == 0 || ch == 0xE0)) return static_cast<std::uint16_t>(scan << 8);
  if (!IsLeadByte(sys, ch)) return ch;
  const std::optional<std::uint8_t> trail = WaitForTrail(sys);
  if (!trail) return ch;
  return static_cast<std::uint16_t>(ch << 8 | *trail);
}

}  // namespace

std::uint16_t RawKey(System& sys) {
  // The terminal loop asks every turn; mostly nothing is there.
  if (!sys.host.keyboard.KeyWaiting()) return 0;
  return TakeKey(sys);
}

namespace {

// The bytes of a key RawKey gave: the first returned, a second kept for
// the next call.
[[gnu::noinline]] std::uint8_t FirstKeyByte(ConsoleState& con, std::uint16_t key) {
  const std::uint8_t high = static_cast<std::uint8_t>(key >> 8);
  const std::uint8_t low = static_cast<std::uint8_t>(key & 0xFF);
  if (high == 0) return low;
  if (low != 0) {
    con.pending_key_byte = low;
    return high;
  }
  const KeyBytes bytes = kKeyTable[high];
  con.pending_key_byte = bytes.second;
  con.hot_key_alone = bytes.first == kHotKeyPrefix && bytes.second == 0;
  return bytes.first;
}

}  // namespace

std::uint8_t ReadKey(System& sys) {
  ConsoleState& con = sys.console;
  con.hot_key_alone = false;
  if (con.pending_key_byte != 0) {
    const std::uint8_t pending = con.pending_key_byte;
    con.pending_key_byte = 0;
    return pending;
  }
  // Most calls, once a turn of the terminal loop, find nothing.
  if (!sys.host.keyboard.KeyWaiting()) return 0;
  const std::uint16_t raw = TakeKey(sys);
  // A character without a Shift-JIS code: nothing here can take it.
  if (raw == host::KeyboardBios::kForeignKey) {
    Beep(sys);
    return 0;
  }
  return FirstKeyByte(con, raw);
}

TerminalKey ReadTerminalKey(System& sys, KeyCodes codes) {
  ConsoleState& con = sys.console;
  if (con.pending_key_byte != 0 || !sys.host.keyboard.KeyWaiting()) {
    return TerminalKey{.key = ReadKey(sys), .second = 0, .line = {}};
  }
  con.hot_key_alone = false;
  const std::uint16_t raw = TakeKey(sys);
  if (raw == host::KeyboardBios::kForeignKey) {
    return TerminalKey{
        .key = 0, .second = 0, .line = {}, .foreign = sys.host.keyboard.ForeignCharacter()};
  }
  const std::uint8_t high = static_cast<std::uint8_t>(raw >> 8);
  if (codes == KeyCodes::kVt && high != 0 && (raw & 0xFF) == 0 && kVtKeyTable[high].count != 0) {
    // The line gets the whole sequence now, so no byte of the system's is
    // kept for a later call to send.
    const KeyBytes bytes = kKeyTable[high];
    return TerminalKey{.key = bytes.first, .second = bytes.second, .line = kVtKeyTable[high]};
  }
  return TerminalKey{.key = FirstKeyByte(con, raw), .second = 0, .line = {}};
}

}  // namespace kvt

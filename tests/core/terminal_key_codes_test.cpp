// The key codes of the terminal: with the system's own (dos) a cursor key
// goes on the line as the byte the editors use for it; with vt the cursor
// and editing keys go out as a Linux terminal sends them, while the local
// echo, the script's last key, a closed line's beep and every reader of
// keys other than the terminal (editors, menus, prompts, the backlog
// viewer) stay as they are with the system's codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/terminal_loop.h"
#include "widgets/dialog_bench.h"

namespace kvt::testing {
namespace {

constexpr std::uint16_t kKeyF4 = 0x3E00;
constexpr std::uint16_t kKeyF8 = 0x4200;
constexpr std::uint16_t kKeyF9 = 0x4300;
constexpr std::uint16_t kKeyAltH = 0x2300;
constexpr std::uint16_t kKeyEnd = 0x4F00;
constexpr std::uint16_t kKeyInsert = 0x5200;
constexpr std::uint16_t kKeyShiftTab = 0x0F00;

// The loop's turns until it finds nothing to do.
void Turns(DialogBench& b) {
  for (int i = 0; i < 5000 && TerminalTurn(b.sys); ++i) {
  }
}

void Type(DialogBench& b, const std::vector<std::uint16_t>& keys) {
  for (std::uint16_t key : keys) b.keyboard.Type(key);
  Turns(b);
}

// What the peer got: the transmitter is given time to empty.
std::string Sent(DialogBench& b) {
  b.machine.WaitUntil(b.clock.Now() + 50 * host::kMilli);
  return b.line.SentText();
}

const char* Name(KeyCodes codes) {
  return codes == KeyCodes::kVt ? "vt" : "dos";
}

TEST(TerminalKeyCodesTest, EachKeyGoesOnTheLineAsTheCodesSay) {
  struct Row {
    const char* name;
    std::uint16_t key;
    std::string dos;
    std::string vt;
  };
  const Row rows[] = {
      {.name = "Up", .key = kKeyUp, .dos = "\x0B", .vt = "\x1b[A"},
      {.name = "Down", .key = kKeyDown, .dos = "\x0A", .vt = "\x1b[B"},
      {.name = "Right", .key = kKeyRight, .dos = "\x0C", .vt = "\x1b[C"},
      {.name = "Left", .key = kKeyLeft, .dos = "\x02", .vt = "\x1b[D"},
      {.name = "Home", .key = kKeyHome, .dos = "\x1A", .vt = "\x1b[H"},
      {.name = "End", .key = kKeyEnd, .dos = "O", .vt = "\x1b[F"},
      {.name = "Insert", .key = kKeyInsert, .dos = "R", .vt = "\x1b[2~"},
      {.name = "Delete",
       .key = kKeyDelete,
       .dos = "\x1D"
              "D",
       .vt = "\x1b[3~"},
      {.name = "Shift-Tab", .key = kKeyShiftTab, .dos = "\x0F", .vt = "\x1b[Z"},
      {.name = "enhanced Up", .key = 0x48E0, .dos = "\x0B", .vt = "\x1b[A"},
      {.name = "enhanced Delete",
       .key = 0x53E0,
       .dos = "\x1D"
              "D",
       .vt = "\x1b[3~"},
      // Alt with a letter: the ends of the three letter rows and one inside.
      {.name = "Alt-Q", .key = 0x1000, .dos = "\x10", .vt = "\x1bq"},
      {.name = "Alt-P", .key = 0x1900, .dos = "\x19", .vt = "\x1bp"},
      {.name = "Alt-A",
       .key = 0x1E00,
       .dos = "\x1E",
       .vt = "\x1b"
             "a"},
      {.name = "Alt-L", .key = 0x2600, .dos = "&", .vt = "\x1bl"},
      {.name = "Alt-Z", .key = 0x2C00, .dos = ",", .vt = "\x1bz"},
      {.name = "Alt-X", .key = 0x2D00, .dos = "-", .vt = "\x1bx"},
      {.name = "Alt-M", .key = 0x3200, .dos = "2", .vt = "\x1bm"},
      // Keys that are the same in both.
      {.name = "a letter", .key = 0x1E61, .dos = "a", .vt = "a"},
      {.name = "Tab", .key = 0x0F09, .dos = "\t", .vt = "\t"},
      {.name = "Enter", .key = kKeyEnter, .dos = "\r", .vt = "\r"},
      {.name = "Esc", .key = kKeyEsc, .dos = "\x1b", .vt = "\x1b"},
      {.name = "Backspace", .key = kKeyBackspace, .dos = "\x08", .vt = "\x08"},
      {.name = "Ctrl-K is not Up", .key = 0x250B, .dos = "\x0B", .vt = "\x0B"},
      {.name = "Ctrl-Z is not Home", .key = 0x2C1A, .dos = "\x1A", .vt = "\x1A"},
      {.name = "Alt-[ is no letter", .key = 0x1A00, .dos = "\x1A", .vt = "\x1A"},
      {.name = "Alt-1 is no letter", .key = 0x7800, .dos = "x", .vt = "x"},
  };
  for (const Row& row : rows) {
    for (const KeyCodes codes : {KeyCodes::kDos, KeyCodes::kVt}) {
      SCOPED_TRACE(std::string(row.name) + " with " + Name(codes));
      DialogBench b;
      b.sys.terminal.key_codes = codes;
      Type(b, {row.key});
      EXPECT_EQ(Sent(b), codes == KeyCodes::kVt ? row.vt : row.dos);
      EXPECT_EQ(b.sys.console.pending_key_byte, 0);
    }
  }
}

TEST(TerminalKeyCodesTest, AKanjiGoesOutAsItsTwoBytesInBoth) {
  for (const KeyCodes codes : {KeyCodes::kDos, KeyCodes::kVt}) {
    SCOPED_TRACE(Name(codes));
    DialogBench b;
    b.sys.terminal.key_codes = codes;
    Type(b, {0x0088, 0x009F, 0x1E61});
    EXPECT_EQ(Sent(b),
              "\x88\x9F"
              "a");
  }
}

// What the terminal shows and keeps of a key, the line aside: the echo, the
// key the script's key tests read, the beeps of a closed line.
struct KeyOutcome {
  ScreenSnapshot screen;
  std::uint8_t last_key = 0;
  std::uint8_t last_key_new = 0;
  int beeps = 0;
};

struct Options {
  bool local_echo = false;
  bool key_send_off = false;
  bool line_closed = false;
};

KeyOutcome TypeOn(DialogBench& b, KeyCodes codes, const Options& options, std::uint16_t key) {
  b.sys.terminal.key_codes = codes;
  b.sys.terminal.local_echo = options.local_echo ? 1 : 0;
  b.sys.terminal.key_send_off = options.key_send_off ? 1 : 0;
  if (options.line_closed) b.line.Close("gone");
  b.FillTerminal();
  const int beeps = b.speaker.beeps();
  Type(b, {key});
  return KeyOutcome{.screen = b.Snapshot(),
                    .last_key = b.sys.terminal.last_key,
                    .last_key_new = b.sys.terminal.last_key_new,
                    .beeps = b.speaker.beeps() - beeps};
}

TEST(TerminalKeyCodesTest, EchoLastKeyAndBeepStayTheSystemsWithVtCodes) {
  struct Row {
    const char* name;
    Options options;
    std::string vt_sent;  // what the line gets with vt codes
  };
  const Row rows[] = {
      {.name = "echo", .options = {.local_echo = true}, .vt_sent = "seq"},
      {.name = "echo without sending",
       .options = {.local_echo = true, .key_send_off = true},
       .vt_sent = ""},
      {.name = "no echo", .options = {}, .vt_sent = "seq"},
      {.name = "closed line", .options = {.line_closed = true}, .vt_sent = ""},
  };
  struct Key {
    std::uint16_t key;
    std::string vt;
    std::uint8_t last_key;
  };
  const Key keys[] = {
      {.key = kKeyUp, .vt = "\x1b[A", .last_key = 0x0B},
      {.key = kKeyLeft, .vt = "\x1b[D", .last_key = 0x02},
      {.key = kKeyRight, .vt = "\x1b[C", .last_key = 0x0C},
      {.key = kKeyHome, .vt = "\x1b[H", .last_key = 0x1A},  // written, clears the window
      {.key = kKeyEnd, .vt = "\x1b[F", .last_key = 'O'},
      {.key = kKeyDelete, .vt = "\x1b[3~", .last_key = 'D'},
      {.key = 0x1E00,
       .vt = "\x1b"
             "a",
       .last_key = 0x1E},  // Alt-A; written, homes the cursor
  };
  for (const Row& row : rows) {
    for (const Key& k : keys) {
      SCOPED_TRACE(std::string(row.name) + ", key " + std::to_string(k.key));
      DialogBench dos;
      DialogBench vt;
      const KeyOutcome with_dos = TypeOn(dos, KeyCodes::kDos, row.options, k.key);
      const KeyOutcome with_vt = TypeOn(vt, KeyCodes::kVt, row.options, k.key);
      EXPECT_EQ(Sent(vt), row.vt_sent == "seq" ? k.vt : row.vt_sent);
      ExpectSameScreen(with_dos.screen, with_vt.screen);
      EXPECT_EQ(with_vt.last_key, k.last_key);
      EXPECT_EQ(with_vt.last_key, with_dos.last_key);
      EXPECT_EQ(with_vt.last_key_new, 1);
      EXPECT_EQ(with_vt.beeps, row.options.line_closed ? 1 : 0);
      EXPECT_EQ(with_vt.beeps, with_dos.beeps);
    }
  }
}

// Every reader of keys but the terminal itself reads the system's codes:
// the same keys do the same with vt codes as with dos, down to the bytes
// sent and the last screen.
TEST(TerminalKeyCodesTest, EditorsMenusPromptsAndTheBacklogReadTheSystemsCodesWithVtCodes) {
  struct Row {
    const char* name;
    std::string received;  // before the keys, through the terminal
    std::vector<std::uint16_t> keys;
    std::string sent;  // with either codes
  };
  const Row rows[] = {
      {.name = "one-line editor",
       .received = "",
       .keys = {kKeyF8, 'a', 'b', 'c', 'd', kKeyLeft, kKeyLeft, kKeyDelete, 'X', kKeyRight, kKeyUp},
       .sent = "abXd"},
      {.name = "one-line editor's Home clears the field",
       .received = "",
       .keys = {kKeyF8, 'a', 'b', kKeyHome, 'c', kKeyEnter},
       .sent = "c\r"},
      {.name = "twelve-line editor",
       .received = "",
       .keys = {kKeyF9, kKeyDown, kKeyDown, kKeyUp, 'h', 'i', kKeyLeft, 'X', kKeyEnter},
       .sent = "hXi\r"},
      {.name = "main menu",
       .received = "",
       .keys = {kKeyF1, kKeyDown, kKeyRight, kKeyUp, kKeyLeft, kKeyEsc, 'z'},
       .sent = "z"},
      {.name = "help on Alt-H", .received = "", .keys = {kKeyAltH, kKeyEsc, 'z'}, .sent = "z"},
      {.name = "file name prompt",
       .received = "",
       .keys = {kKeyF4, 'a', 'b', kKeyLeft, kKeyHome, 'c', kKeyDelete, kKeyEsc, 'z'},
       .sent = "z"},
      {.name = "backlog viewer",
       .received = "first\r\nsecond\r\nthird\r\n",
       .keys = {kKeyPageUp, kKeyUp, kKeyUp, kKeyUp, kKeyDown, kKeyEnter, kKeyEnter},
       .sent = "second\r"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DialogBench dos;
    DialogBench vt;
    vt.sys.terminal.key_codes = KeyCodes::kVt;
    for (DialogBench* b : {&dos, &vt}) {
      b->Receive(row.received);
      Turns(*b);
      Type(*b, row.keys);
      EXPECT_EQ(b->keyboard.left(), 0u) << Name(b->sys.terminal.key_codes);
      EXPECT_EQ(Sent(*b), row.sent) << Name(b->sys.terminal.key_codes);
    }
    ExpectSameScreen(dos.Snapshot(), vt.Snapshot());
  }
}

}  // namespace
}  // namespace kvt::testing

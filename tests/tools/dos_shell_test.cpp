// The DOS menu and the child run on the dialog bench, with the execute call
// played by the test: what program and tail each choice runs, the screen
// before and after the child, the key asked for afterwards, and the serial
// line kept or released around it.
#include "tools/dos_shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "console/dos_console.h"
#include "console/screen.h"
#include "host/lines/fake_line.h"
#include "serial/driver_setup.h"
#include "serial/uart_driver.h"
#include "tools/scripted_child.h"
#include "widgets/dialog_bench.h"
#include "widgets/dialogs.h"
#include "widgets/status_line.h"

namespace kvt::testing {
namespace {

using Kind = host::FakeLine::Event::Kind;

// The tail of a command line the child is given: "/C DIR".
CommandTail ListingTail() {
  // The array holds just the three letters, with no ending zero that could slip into the tail;
  // CommandLineTail puts the "/C " in front.
  static constexpr std::uint8_t kDir[] = {'D', 'I', 'R'};
  return CommandLineTail(kDir);
}

// The shell expected when a test leaves startup.shell_path as the bench set it up.
const std::string kShell = "C:\\COMMAND.COM";
// Text-mode attributes: the high four bits are the background, the low four the text. 0x30 is
// background 3, cyan, under text 0, black; 0x0B is background 0 under bright cyan.
constexpr std::uint8_t kBrightWhite = 0x0F;
constexpr std::uint8_t kBlackOnCyan = 0x30;
constexpr std::uint8_t kBlackOnYellow = 0x60;
constexpr std::uint8_t kBrightCyan = 0x0B;
// A cell blanked by a clear of the screen.
const host::Cell kBlank{0, kBrightWhite};

// Items count from 1 as on the screen, so item 2 is dos_menu_items[1]. The array is zeroed first
// so that nothing of a longer old text stays behind a shorter new one. The copy has no bound of
// its own: the text must fit the entry.
void SetEntry(DialogBench& b, int item, const std::string& text) {
  auto& entry = b.sys.startup.dos_menu_items[static_cast<std::size_t>(item - 1)];
  entry.fill(0);
  std::copy(text.begin(), text.end(), entry.begin());
}

// Reads up to the first zero, so the entry must have one within its array; SetEntry leaves it
// there for a text shorter than the array.
std::string Entry(const DialogBench& b, int item) {
  return reinterpret_cast<const char*>(
      b.sys.startup.dos_menu_items[static_cast<std::size_t>(item - 1)].data());
}

// Queues the keys before the menu runs. DosMenu returns only when it is done, so a test has to
// type ahead all that the menu and the question after the child will take.
void TypeKeys(DialogBench& b, std::initializer_list<std::uint16_t> keys) {
  for (const std::uint16_t k : keys) b.keyboard.Type(k);
}

TEST(DosMenuTest, TheWindowShowsTheFiveEntriesAndEscapeRunsNothing) {
  DialogBench b;
  b.FillTerminal();
  SetEntry(b, 2, "DIR /W");
  SetEntry(b, 4, "TYPE A.TXT");
  ScriptedChild child(b.observed, b.line);
  const ScreenSnapshot before = b.Snapshot();
  b.keyboard.Type(kKeyEsc);
  // The checks inside on_take count for nothing if it is not called; this flag, tested after the
  // menu, shows that they ran.
  bool looked = false;
  // The hook runs as the menu takes a key, when the window is drawn and still up; after DosMenu
  // returns it would be too late to look.
  b.keyboard.on_take = [&](int, std::uint16_t) {
    looked = true;
    EXPECT_EQ(b.Text(0, 0, 42), " DOS" + std::string(38, ' '));
    const char* rows[] = {"MS-DOS", "DIR /W", "", "TYPE A.TXT", ""};
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(i + 1);
      std::string text = b.Text(1 + i, 1, 40);
      // A zero cell looks the same as a space, so both count as padding when the row is compared
      // with its text filled up to 40 columns.
      for (char& c : text) c = c == '\0' ? ' ' : c;
      EXPECT_EQ(text, rows[i] + std::string(40 - std::string(rows[i]).size(), ' '));
      // The frame's sides, the highlight on the first item, the rest in
      // the body colour.
      EXPECT_EQ(b.Attr(1 + i, 0), kBlackOnCyan);
      EXPECT_EQ(b.Attr(1 + i, 41), kBlackOnCyan);
      for (int c = 1; c <= 40; ++c) {
        // ASSERT stops at the first wrong cell instead of reporting 40 of them; it leaves only the
        // lambda, and the test goes on after DosMenu.
        ASSERT_EQ(b.Attr(1 + i, c), i == 0 ? kBlackOnYellow : kBrightWhite) << c;
      }
    }
    for (int c = 0; c <= 41; ++c) {
      EXPECT_EQ(b.Attr(0, c), kBlackOnCyan) << c;
      EXPECT_EQ(b.Attr(6, c), kBlackOnCyan) << c;
    }
    // Nothing outside the window.
    EXPECT_EQ(b.video.At(0, 42), before.cells[0][42]);
    EXPECT_EQ(b.video.At(7, 0), before.cells[7][0]);
  };
  DosMenu(b.sys);
  EXPECT_TRUE(looked);
  EXPECT_TRUE(child.calls.empty());
  EXPECT_EQ(b.keyboard.left(), 0u);
  // The menu's caller gives the screen back.
  RestoreScreen(b.sys);
  ExpectSameScreen(before, b.Snapshot());
}

// One run of the menu. An empty tail means that no child may run at all, which is not the same as
// kEmptyTail, the tail of a shell started without a command. edited_item 0 leaves the entries
// unchecked.
struct MenuCase {
  const char* name;
  std::vector<std::string> entries = {};  // items 2, 3, ... as the settings give them
  std::initializer_list<std::uint16_t> keys;
  std::string tail = {};  // what runs; empty: nothing
  bool waits = false;     // a key is asked for afterwards
  int edited_item = 0;    // an entry the menu changed, and its text after
  std::string edited = {};
};

TEST(DosMenuTest, EachItemRunsTheShellWithItsTail) {
  // The two sides of the length limit: 39 characters are run as a command, while an entry of 40 is
  // treated like an empty one.
  const std::string forty(40, 'F');
  const std::string thirty_nine(39, 'N');
  // Keys are traced from item 1. With entries {"", "DIR"}, DIR is item 3: two Downs reach it,
  // Backspace leaves "DI", 'x' makes "DIx", and Enter runs "/C DIx". Leaving an edit by Up, Down
  // or ESC keeps the text typed so far.
  const MenuCase cases[] = {
      {.name = "MS-DOS: the interactive prompt", .keys = {kKeyEnter}, .tail = kEmptyTail},
      {.name = "a command line",
       .entries = {"DIR /W"},
       .keys = {kKeyDown, kKeyEnter},
       .tail = DosTail("/C DIR /W"),
       .waits = true},
      {.name = "an empty entry runs like MS-DOS",
       .keys = {kKeyDown, kKeyDown, kKeyEnter},
       .tail = kEmptyTail},
      {.name = "an entry of 40 characters runs like MS-DOS",
       .entries = {"", "", forty},
       .keys = {kKeyDown, kKeyDown, kKeyDown, kKeyEnter},
       .tail = kEmptyTail},
      {.name = "an entry of 39 characters, Up wrapping from the first to the last",
       .entries = {"", "", "", thirty_nine},
       .keys = {kKeyUp, kKeyEnter},
       .tail = DosTail("/C " + thirty_nine),
       .waits = true},
      {.name = "typed keys on MS-DOS change nothing",
       .keys = {'a', 'b', kKeyBackspace, kKeyEnter},
       .tail = kEmptyTail,
       .edited_item = 1,
       .edited = "MS-DOS"},
      {.name = "a function key on an entry starts no edit",
       .entries = {"DIR /W"},
       .keys = {kKeyDown, kKeyF3, kKeyEnter},
       .tail = DosTail("/C DIR /W"),
       .waits = true,
       .edited_item = 2,
       .edited = "DIR /W"},
      {.name = "an empty entry typed in and run",
       .keys = {kKeyDown, kKeyDown, 'v', 'e', 'r', kKeyEnter},
       .tail = DosTail("/C ver"),
       .waits = true,
       .edited_item = 3,
       .edited = "ver"},
      {.name = "Backspace starts an edit too",
       .entries = {"", "DIR"},
       .keys = {kKeyDown, kKeyDown, kKeyBackspace, 'x', kKeyEnter},
       .tail = DosTail("/C DIx"),
       .waits = true,
       .edited_item = 3,
       .edited = "DIx"},
      {.name = "Down during an edit of the last entry wraps to MS-DOS",
       .keys = {kKeyUp, 'x', kKeyDown, kKeyEnter},
       .tail = kEmptyTail,
       .edited_item = 5,
       .edited = "x"},
      {.name = "Up during an edit moves to the entry above",
       .entries = {"DIR /W"},
       .keys = {kKeyDown, kKeyDown, 'y', kKeyUp, kKeyEnter},
       .tail = DosTail("/C DIR /W"),
       .waits = true,
       .edited_item = 3,
       .edited = "y"},
      {.name = "Up during an edit of the first entry goes to MS-DOS",
       .keys = {kKeyDown, 'z', kKeyUp, kKeyEnter},
       .tail = kEmptyTail,
       .edited_item = 2,
       .edited = "z"},
      {.name = "ESC during an edit ends the menu and keeps the edit",
       .keys = {kKeyDown, kKeyDown, 'a', 'b', kKeyEsc},
       .edited_item = 3,
       .edited = "ab"},
  };
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new bench for each case, since an edit changes the stored entries and would carry over
    // into the next one.
    DialogBench b;
    b.FillTerminal();
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
      // Item 1 is the fixed MS-DOS entry, so entries[0] belongs to item 2.
      SetEntry(b, static_cast<int>(i) + 2, c.entries[i]);
    }
    ScriptedChild child(b.observed, b.line);
    TypeKeys(b, c.keys);
    // The answer to the question after the child. It is queued only where one is expected, and the
    // check that no key is left then shows that it was taken.
    if (c.waits) b.keyboard.Type('k');
    DosMenu(b.sys);
    EXPECT_EQ(b.keyboard.left(), 0u);
    if (c.tail.empty()) {
      EXPECT_TRUE(child.calls.empty());
    } else {
      ASSERT_EQ(child.calls.size(), 1u);
      EXPECT_EQ(child.calls[0].program, kShell);
      EXPECT_EQ(child.calls[0].tail, c.tail);
      // The question's text goes along with the execute call, so that a host which can hold the
      // child's screen may ask it there. The interactive prompt passes none.
      EXPECT_EQ(child.calls[0].hold_text, c.waits ? kPressKeyText : "");
      EXPECT_FALSE(child.calls[0].line_released);
    }
    if (c.edited_item != 0) {
      EXPECT_EQ(Entry(b, c.edited_item), c.edited);
    }
  }
}

TEST(DosMenuTest, TheShellIsTheOneTheSettingsName) {
  DialogBench b;
  const std::string shell = "D:\\TOOLS\\4DOS.COM";
  // Zeroing the whole path first gives the new one its end, whatever length the old one had.
  std::fill(b.sys.startup.shell_path.begin(), b.sys.startup.shell_path.end(), 0);
  std::copy(shell.begin(), shell.end(), b.sys.startup.shell_path.begin());
  SetEntry(b, 2, "VER");
  ScriptedChild child(b.observed, b.line);
  TypeKeys(b, {kKeyEnter});
  DosMenu(b.sys);
  // The second run has a command, so it needs 'k' for the question afterwards; the interactive one
  // before it did not.
  TypeKeys(b, {kKeyDown, kKeyEnter, 'k'});
  DosMenu(b.sys);
  ASSERT_EQ(child.calls.size(), 2u);
  EXPECT_EQ(child.calls[0].program, shell);
  EXPECT_EQ(child.calls[1].program, shell);
  EXPECT_EQ(child.calls[1].tail, DosTail("/C VER"));
}

// Item 3 is window row 3, its text in columns 1 to 40. The whole field has to change colour, not
// just the characters typed, and the colour must stop short of the frame at columns 0 and 41.
TEST(DosMenuTest, TheEditedRowTurnsBrightCyanWhileTheEditRuns) {
  DialogBench b;
  b.FillTerminal();
  ScriptedChild child(b.observed, b.line);
  TypeKeys(b, {kKeyDown, kKeyDown, 'a', 'b', kKeyEnter, 'k'});
  bool looked = false;
  b.keyboard.on_take = [&](int number, std::uint16_t) {
    if (number != 4) return;  // 'a' is in, 'b' is being taken
    looked = true;
    EXPECT_EQ(b.Text(3, 1, 1), "a");
    for (int c = 1; c <= 40; ++c) ASSERT_EQ(b.Attr(3, c), kBrightCyan) << c;
    // The other entries keep the body colour, the frame its own.
    EXPECT_EQ(b.Attr(2, 1), kBrightWhite);
    EXPECT_EQ(b.Attr(4, 1), kBrightWhite);
    EXPECT_EQ(b.Attr(3, 0), kBlackOnCyan);
    EXPECT_EQ(b.Attr(3, 41), kBlackOnCyan) << "the field stays inside the frame";
  };
  DosMenu(b.sys);
  EXPECT_TRUE(looked);
  ASSERT_EQ(child.calls.size(), 1u);
  EXPECT_EQ(child.calls[0].tail, DosTail("/C ab"));
}

TEST(DosMenuTest, AnEditTakesAsManyCharactersAsTheTailAndTheFrameStays) {
  DialogBench b;
  ScriptedChild child(b.observed, b.line);
  std::vector<std::uint16_t> keys = {kKeyDown};
  // 45 characters are six more than an entry takes. The letters start again after 'z', so the 39th
  // is 'm' and the dropped ones are "nopqrs"; a wrong limit shows in the text as well as in its
  // length.
  for (int i = 0; i < 45; ++i) keys.push_back(static_cast<std::uint16_t>('a' + i % 26));
  keys.push_back(kKeyEnter);
  keys.push_back('k');
  for (const std::uint16_t k : keys) b.keyboard.Type(k);
  bool looked = false;
  b.keyboard.on_take = [&](int number, std::uint16_t) {
    if (number != 46) return;  // every character typed, CR being taken
    looked = true;
    // Column 41 is the frame's right side. Text running past the field would overwrite its space
    // or its colour.
    EXPECT_EQ(b.Attr(2, 41), kBlackOnCyan);
    EXPECT_EQ(b.Text(2, 41, 1), " ");
  };
  DosMenu(b.sys);
  EXPECT_TRUE(looked);
  ASSERT_EQ(child.calls.size(), 1u);
  std::string typed;
  // The part that must survive, built by the same rule as the keys: the first 39 characters.
  for (int i = 0; i < 39; ++i) typed += static_cast<char>('a' + i % 26);
  EXPECT_EQ(Entry(b, 2), typed);
  EXPECT_EQ(child.calls[0].tail, DosTail("/C " + typed));
}

TEST(DosMenuTest, TheHighlightStartsOnMsDosAtEveryOpening) {
  DialogBench b;
  SetEntry(b, 2, "VER");
  ScriptedChild child(b.observed, b.line);
  TypeKeys(b, {kKeyDown, kKeyEnter, 'k'});
  DosMenu(b.sys);
  // Enter alone tells where the highlight is: had it stayed on item 2, VER would run a second
  // time.
  TypeKeys(b, {kKeyEnter});
  DosMenu(b.sys);
  ASSERT_EQ(child.calls.size(), 2u);
  EXPECT_EQ(child.calls[0].tail, DosTail("/C VER"));
  EXPECT_EQ(child.calls[1].tail, kEmptyTail);
}

// What a mode byte stands for: whether the serial line is given up around the child, and whether a
// key is asked for after it.
struct ChildModeCase {
  std::uint8_t mode;
  bool releases;
  bool waits;
};
// The four pairings of releasing and waiting, so a loop over this table covers both choices
// independently.
constexpr ChildModeCase kModes[] = {
    {.mode = kChildKeepLine, .releases = false, .waits = false},
    {.mode = kChildReleaseLine, .releases = true, .waits = false},
    {.mode = kChildKeepLineWait, .releases = false, .waits = true},
    {.mode = kChildReleaseLineWait, .releases = true, .waits = true},
};

// The screen as the terminal had it, with row 25 blanked when a key was
// asked for.
ScreenSnapshot Expected(ScreenSnapshot before, bool waits) {
  if (waits) before.cells[24].fill(kBlank);
  return before;
}

// RunChild ends by putting back the saved screen, so the save must come first; without it there
// would be no picture of this terminal to return to.
void RunWithSavedScreen(DialogBench& b, std::uint8_t mode, const CommandTail& tail) {
  SaveScreen(b.sys);
  RunChild(b.sys, mode, tail);
}

TEST(RunChildTest, TheSavedScreenComesBackAfterTheChild) {
  for (const ChildModeCase& m : kModes) {
    for (const bool hidden : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "mode " << int{m.mode} << (hidden ? " hidden" : ""));
      DialogBench b;
      b.FillTerminal();
      if (hidden) HideCursor(b.sys);
      ScriptedChild child(b.observed, b.line);
      child.prints = "C:\\>dir\r\nVOLUME IN DRIVE C\r\n";
      bool cleared = false;
      // The child's screen exists only during the execute call, so it is judged here and the
      // verdict kept for later. Row 5, which the child does not print on, shows that the
      // terminal's text was cleared away.
      child.while_running = [&] {
        // The child starts on a clear screen, the cursor shown, and what
        // it printed is on it.
        cleared = b.Row(0) == "C:\\>dir" && b.Row(1) == "VOLUME IN DRIVE C" && b.Row(5).empty() &&
                  !b.sys.console.cursor_hidden;
      };
      const ScreenSnapshot before = b.Snapshot();
      if (m.waits) b.keyboard.Type('k');
      RunWithSavedScreen(b, m.mode, ListingTail());
      EXPECT_TRUE(cleared);
      ExpectSameScreen(Expected(before, m.waits), b.Snapshot());
      EXPECT_EQ(b.keyboard.left(), 0u);
    }
  }
}

TEST(RunChildTest, ADosErrorIsOneDigitOnTheClearedScreenBeforeTheQuestion) {
  // DOS errors 2 and 8, both a single digit on the screen.
  for (const std::uint16_t code : {host::kDosFileNotFound, host::kDosInsufficientMemory}) {
    SCOPED_TRACE(code);
    DialogBench b;
    b.FillTerminal();
    ScriptedChild child(b.observed, b.line);
    child.dos_error = code;
    child.holds = true;  // a child that never started holds nothing
    const ScreenSnapshot before = b.Snapshot();
    b.keyboard.Type('k');
    std::vector<std::string> rows;
    // Copies the screen while the question still stands, before the terminal comes back. Rows are
    // appended, so a second key taken would add 24 more and fail the comparison below.
    b.keyboard.on_take = [&](int, std::uint16_t) {
      for (int r = 0; r < 24; ++r) rows.push_back(b.Row(r));
    };
    RunWithSavedScreen(b, kChildKeepLineWait, ListingTail());
    // The other 22 rows stay empty strings, so leftovers of the terminal's text fail the test too.
    std::vector<std::string> shown(24);
    shown[0] = std::to_string(code);
    shown[1] = "Please push some keys that return to KVT900ZX";
    EXPECT_EQ(rows, shown);
    ExpectSameScreen(Expected(before, true), b.Snapshot());
  }
}

TEST(RunChildTest, AChildHeldByTheHostIsNotAskedForAKeyAgain) {
  for (const std::uint8_t mode : {kChildKeepLineWait, kChildReleaseLineWait}) {
    SCOPED_TRACE(int{mode});
    DialogBench b;
    b.FillTerminal();
    ScriptedChild child(b.observed, b.line);
    child.holds = true;
    const ScreenSnapshot before = b.Snapshot();
    // Still being in the queue at the end proves that RunChild did not ask again after the host
    // had held the child.
    b.keyboard.Type('k');  // for the terminal afterwards
    RunWithSavedScreen(b, mode, ListingTail());
    ASSERT_EQ(child.calls.size(), 1u);
    EXPECT_EQ(child.calls[0].hold_text, kPressKeyText);
    EXPECT_EQ(b.keyboard.left(), 1u);
    ExpectSameScreen(Expected(before, true), b.Snapshot());
  }
}

// DOS hands over an extended key in two reads, first 0 and then the scan code. If only the 0 were
// taken, F1 would leave 3Bh pending, and the terminal would get it as a typed character ahead of
// the 'x'.
TEST(RunChildTest, TheKeyAskedForIsTakenWholeExtendedOrNot) {
  struct Case {
    const char* name;
    std::uint16_t key;
  };
  const Case cases[] = {
      {.name = "a character", .key = 'q'},
      {.name = "F1, a character code 0 and its scan code", .key = kKeyF1},
      {.name = "Up", .key = kKeyUp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogBench b;
    ScriptedChild child(b.observed, b.line);
    b.keyboard.Type(c.key);
    b.keyboard.Type('x');
    RunWithSavedScreen(b, kChildKeepLineWait, ListingTail());
    EXPECT_EQ(b.keyboard.left(), 1u);
    EXPECT_EQ(b.sys.console.dos_pending_scan, 0);
    EXPECT_EQ(DosReadKeyNoEcho(b.sys), 'x');
  }
}

// Keeps the order and the positions of the events, so an index found here is also valid in
// line.events(); the release test relies on that.
std::vector<Kind> Kinds(const host::FakeLine& line) {
  std::vector<Kind> kinds;
  for (const auto& e : line.events()) kinds.push_back(e.kind);
  return kinds;
}

// A child that uses the port itself, as a DOS terminal program given the
// line does: 1200 baud, 8 bits, no parity.
void ProgramPortAsAChildWould(host::Machine& machine) {
  // Bit 7 of the line control register turns 3F8h and 3F9h into the divisor's low and high byte.
  // 115200 / 96 = 1200 baud. The last write clears the bit, making 3F8h the data register again,
  // and sets 8 bits without parity; the order matters.
  machine.Out(0x3FB, 0x80);
  machine.Out(0x3F8, 96);
  machine.Out(0x3F9, 0);
  machine.Out(0x3FB, 0x03);
}

TEST(RunChildTest, TheLineIsReleasedAroundTheChildOnlyInModesOneAndThree) {
  for (const ChildModeCase& m : kModes) {
    SCOPED_TRACE(int{m.mode});
    DialogBench b;
    // Settings unlike the 1200 baud the child programs, so finding this format again afterwards
    // means that the system set it anew.
    ASSERT_TRUE(ApplySettings(b.sys, "B2400,C7,PYE"));
    const host::LineFormat programmed = b.line.format();
    ASSERT_EQ(programmed.baud, 2400u);
    b.Receive("before");
    // After the setup and the reception, so that the record holds only what the child run does to
    // the line.
    b.line.ClearRecord();
    ScriptedChild child(b.observed, b.line);
    // Only a child that was given the line touches the port; in the keeping modes this would add
    // events to a record that must stay empty.
    if (m.releases) child.while_running = [&] { ProgramPortAsAChildWould(b.machine); };
    if (m.waits) b.keyboard.Type('k');
    RunWithSavedScreen(b, m.mode, ListingTail());
    ASSERT_EQ(child.calls.size(), 1u);
    const ChildCall& call = child.calls[0];
    EXPECT_EQ(call.line_released, m.releases);
    // Counted at the moment of the execute call: the release has to be done by then and the
    // retaking still to come.
    EXPECT_EQ(call.releases, m.releases ? 1 : 0);
    EXPECT_EQ(call.reacquires, 0);
    // DTR drops while the child has the line.
    EXPECT_EQ(call.dtr, !m.releases);
    EXPECT_EQ(b.line.reacquires(), m.releases ? 1 : 0);
    EXPECT_FALSE(b.line.Released());
    EXPECT_EQ(b.line.format(), programmed);
    EXPECT_TRUE(b.line.dtr());
    EXPECT_TRUE(b.line.rts());
    // What was received before the child is dropped with the rings only
    // when the line was given up.
    std::string kept;
    while (const std::optional<std::uint8_t> byte = ReadReceived(b.sys)) kept.push_back(*byte);
    EXPECT_EQ(kept, m.releases ? "" : "before");
    const std::vector<Kind> kinds = Kinds(b.line);
    if (!m.releases) {
      // With the line kept, not even a modem control write may happen around the child.
      EXPECT_TRUE(kinds.empty());
      continue;
    }
    // Released, taken back, then the UART programmed again with the line
    // settings: their format and DTR and RTS on.
    const auto& events = b.line.events();
    const auto reacquire = std::find(kinds.begin(), kinds.end(), Kind::kReacquire);
    ASSERT_NE(reacquire, kinds.end());
    // A missing release fails here as well: find then gives end(), which does not lie before the
    // reacquire.
    EXPECT_LT(std::find(kinds.begin(), kinds.end(), Kind::kRelease), reacquire);
    EXPECT_TRUE(events[static_cast<std::size_t>(reacquire - kinds.begin())].on);
    bool formatted = false;
    bool lines_on = false;
    // Each later event overwrites the flags, so the last format and the last modem control state
    // after the retaking decide; passing states while the UART is being programmed do no harm.
    for (auto e = events.begin() + (reacquire - kinds.begin()); e != events.end(); ++e) {
      if (e->kind == Kind::kFormat) formatted = e->format == programmed;
      if (e->kind == Kind::kModemControl) lines_on = e->dtr && e->rts;
    }
    EXPECT_TRUE(formatted);
    EXPECT_TRUE(lines_on);
  }
}

TEST(RunChildTest, ALineThatCannotBeTakenBackStaysClosedAndTheSystemGoesOn) {
  DialogBench b;
  b.FillTerminal();
  ScriptedChild child(b.observed, b.line);
  // Set before the child runs, since the attempt to take the line back comes within RunChild.
  b.line.FailReacquire("device went away");
  const ScreenSnapshot before = b.Snapshot();
  RunWithSavedScreen(b, kChildReleaseLine, ListingTail());
  ExpectSameScreen(before, b.Snapshot());
  EXPECT_TRUE(b.line.Closed());
  EXPECT_EQ(b.line.ClosedReason(), "device went away");
  // The failure itself leaves the restored screen alone; the reason is looked for in the notice
  // after a status refresh.
  RefreshStatus(b.sys);
  EXPECT_NE(b.notices.notice.find("(device went away)"), std::string::npos) << b.notices.notice;
  // Nothing arrives on it, and the next child runs as before.
  b.line.Arrive(b.clock.Peek(), "late");
  // Ten milliseconds of machine time give the text a chance to come through, so an empty read
  // means that it was not received and not that it was read too early.
  b.machine.WaitUntil(b.clock.Now() + 10 * host::kMilli);
  EXPECT_EQ(ReadReceived(b.sys), std::nullopt);
  RunWithSavedScreen(b, kChildKeepLine, EmptyTail());
  EXPECT_EQ(child.calls.size(), 2u);
  // The same picture as before the first child: neither the failure, the status refresh nor the
  // second child left a trace on the terminal.
  ExpectSameScreen(before, b.Snapshot());
}

}  // namespace
}  // namespace kvt::testing

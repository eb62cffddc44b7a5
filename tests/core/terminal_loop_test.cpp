#include "core/terminal_loop.h"

#include <gtest/gtest.h>

#include <string>

#include "core/received_data.h"
#include "platform/file_slots.h"
#include "script/script_bench.h"
#include "support/temp_directory.h"
#include "widgets/dialog_bench.h"

namespace kvt {
namespace {

using testing::DialogBench;
using testing::ScriptBench;

// Serves the machine for a while: the transmitter empties onto the line,
// later arrivals come in.
void RunFor(DialogBench& bench, host::Nanos span) {
  bench.machine.WaitUntil(bench.clock.Now() + span);
}

struct TerminalLoopTest : ::testing::Test {
  DialogBench b;
  test::TempDirectory dir;

  std::string Path(const std::string& name) const { return dir / name; }
  // Creates the file in the slot and marks it open for the receive path.
  void OpenLog(int slot, const std::string& name) {
    const std::string path = Path(name);
    ASSERT_EQ(
        FileCreate(b.sys, slot, reinterpret_cast<const std::uint8_t*>(path.c_str()), kOpenRead), 0);
    b.sys.terminal.log_open |= slot == kSlotLog ? kLogFileOpen : kDownloadFileOpen;
  }
  void CloseLogs() {
    if (SlotHandle(b.sys, kSlotLog) != 0) FileClose(b.sys, kSlotLog);
    if (SlotHandle(b.sys, kSlotDownload) != 0) FileClose(b.sys, kSlotDownload);
  }
  // Turns until the received bytes are all handled.
  void Drain() {
    for (int i = 0; i < 200 && TerminalTurn(b.sys); ++i) {
    }
  }
  void Type(std::string_view keys) {
    b.keyboard.Type(keys);
    for (std::size_t i = 0; i < keys.size(); ++i) TerminalTurn(b.sys);
  }
};

TEST_F(TerminalLoopTest, ReceivedCrWithLfAddedIsLoggedAsCrLfAndStartsANewLine) {
  b.sys.terminal.lf_after_received_cr = 1;
  OpenLog(kSlotLog, "LOG.TXT");
  b.Receive("AB\rCD");
  Drain();
  CloseLogs();
  EXPECT_EQ(dir.Read("LOG.TXT"), "AB\r\nCD");
  EXPECT_EQ(b.Row(0), "AB");
  EXPECT_EQ(b.Row(1), "CD");
}

TEST_F(TerminalLoopTest, ReceivedCrWithoutTheOptionStaysOnTheLine) {
  OpenLog(kSlotLog, "LOG.TXT");
  b.Receive("AB\rC");
  Drain();
  CloseLogs();
  EXPECT_EQ(dir.Read("LOG.TXT"), "AB\rC");
  EXPECT_EQ(b.Row(0), "CB");
  EXPECT_EQ(b.Row(1), "");
}

TEST_F(TerminalLoopTest, TabIsShownAsTab) {
  b.Receive("A\tB");
  Drain();
  EXPECT_EQ(b.Text(0, 0, 1), "A");
  EXPECT_EQ(b.Text(0, 8, 1), "B");
}

TEST_F(TerminalLoopTest, ZeroByteIsLoggedButNotShown) {
  OpenLog(kSlotLog, "LOG.TXT");
  b.Receive(std::string_view("A\0B", 3));
  Drain();
  CloseLogs();
  EXPECT_EQ(dir.Read("LOG.TXT"), std::string("A\0B", 3));
  EXPECT_EQ(b.Row(0), "AB");
  EXPECT_EQ(b.sys.console.cursor.column, 2);
}

TEST_F(TerminalLoopTest, LocalEchoWithKeysNotSentShowsTypedTextOnly) {
  b.sys.terminal.key_send_off = 1;
  b.sys.terminal.local_echo = 1;
  Type("hi\r");
  RunFor(b, 10 * host::kMilli);
  EXPECT_EQ(b.line.SentText(), "");
  EXPECT_EQ(b.Row(0), "hi");
  EXPECT_EQ(b.sys.console.cursor.row, 1);
  EXPECT_EQ(b.sys.console.cursor.column, 0);
  EXPECT_EQ(b.sys.terminal.last_key, '\r');
  EXPECT_EQ(b.sys.terminal.last_key_new, 1);
}

TEST_F(TerminalLoopTest, TypedKeysAreSentAndNotShownByDefault) {
  Type("ok\r");
  RunFor(b, 10 * host::kMilli);
  EXPECT_EQ(b.line.SentText(), "ok\r");
  EXPECT_EQ(b.Row(0), "");
}

TEST_F(TerminalLoopTest, BackspaceOverAKanjiIsSentTwice) {
  struct Case {
    const char* name;
    const char* shown;  // what stands left of the cursor
    std::uint8_t kanji_bs_double;
    const char* sent;
  };
  const Case cases[] = {
      // 日 (93h FAh) left of the cursor.
      {"kanji", "ab\x93\xFA", 1, "\b\b"},
      {"ascii",
       "ab\x93\xFA"
       "c",
       1, "\b"},
      {"kanji, option off", "ab\x93\xFA", 0, "\b"},
      {"left margin", "", 1, "\b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogBench bench;
    bench.sys.terminal.kanji_bs_double = c.kanji_bs_double;
    bench.Feed(c.shown);
    const ScreenCursor before = bench.sys.console.cursor;
    bench.keyboard.Type(testing::kKeyBackspace);
    TerminalTurn(bench.sys);
    RunFor(bench, 10 * host::kMilli);
    EXPECT_EQ(bench.line.SentText(), c.sent);
    // Without local echo the screen and the cursor stay as they were.
    EXPECT_EQ(bench.sys.console.cursor.row, before.row);
    EXPECT_EQ(bench.sys.console.cursor.column, before.column);
    EXPECT_EQ(bench.Row(0), c.shown);
  }
}

TEST_F(TerminalLoopTest, BackspaceOverAKanjiWithLocalEchoMovesTwoCells) {
  b.sys.terminal.kanji_bs_double = 1;
  b.sys.terminal.local_echo = 1;
  b.Feed("ab\x93\xFA");
  b.keyboard.Type(testing::kKeyBackspace);
  TerminalTurn(b.sys);
  EXPECT_EQ(b.sys.console.cursor.column, 2);
}

TEST_F(TerminalLoopTest, LeadByteWithItsTrailLaterIsShownAsOneCharacterInOneTurn) {
  // 本 (96h 7Bh): the second byte comes 30 ms after the first.
  b.line.Arrive(b.clock.Peek(), "\x96");
  b.line.Arrive(b.clock.Peek() + 30 * host::kMilli, "\x7B");
  b.line.Arrive(b.clock.Peek() + 200 * host::kMilli, "x");
  b.uart.Poll(b.clock.Now());
  EXPECT_TRUE(TerminalTurn(b.sys));
  EXPECT_EQ(b.Text(0, 0, 2), "\x96\x7B");
  EXPECT_EQ(b.sys.console.cursor.column, 2);
  // One character per turn: the byte after the pair waits for a later turn.
  EXPECT_EQ(b.Text(0, 2, 1), " ");
  RunFor(b, 300 * host::kMilli);
  Drain();
  EXPECT_EQ(b.Text(0, 2, 1), "x");
}

TEST_F(TerminalLoopTest, PairWhoseSecondByteLooksLikeALeadEndsTheTurn) {
  // 日 (93h FAh): FAh is in a lead-byte range too, yet it completes the
  // pair, so the turn does not wait for a byte that is not coming.
  b.Receive("\x93\xFA");
  const host::Nanos start = b.clock.Peek();
  EXPECT_TRUE(TerminalTurn(b.sys));
  EXPECT_EQ(b.Text(0, 0, 2), "\x93\xFA");
  EXPECT_LT(b.clock.Peek() - start, 10 * host::kMilli);
}

TEST_F(TerminalLoopTest, LeadByteAloneIsGivenUpAfterTheWait) {
  b.Receive("\x96");
  const host::Nanos start = b.clock.Peek();
  EXPECT_TRUE(TerminalTurn(b.sys));
  EXPECT_GE(b.clock.Peek() - start, 100 * host::kMilli);
  EXPECT_LT(b.clock.Peek() - start, 150 * host::kMilli);
}

TEST_F(TerminalLoopTest, PausedDownloadFileDoesNotGrow) {
  OpenLog(kSlotLog, "LOG.TXT");
  OpenLog(kSlotDownload, "DOWN.TXT");
  b.Receive("one");
  Drain();
  b.sys.terminal.download_paused = 1;
  b.Receive("two");
  Drain();
  CloseLogs();
  EXPECT_EQ(dir.Read("LOG.TXT"), "onetwo");
  EXPECT_EQ(dir.Read("DOWN.TXT"), "one");
  EXPECT_EQ(b.sys.terminal.log_open, kLogFileOpen | kDownloadFileOpen);
}

TEST_F(TerminalLoopTest, FailingLogWriteClosesThatFileAndKeepsTheOther) {
  dir.Write("READONLY.TXT", "");
  const std::string path = Path("READONLY.TXT");
  ASSERT_EQ(
      FileOpen(b.sys, kSlotLog, reinterpret_cast<const std::uint8_t*>(path.c_str()), kOpenRead), 0);
  b.sys.terminal.log_open = kLogFileOpen;
  OpenLog(kSlotDownload, "DOWN.TXT");
  b.Receive("xy");
  Drain();
  EXPECT_EQ(b.sys.terminal.log_open, kDownloadFileOpen);
  EXPECT_EQ(SlotHandle(b.sys, kSlotLog), 0);
  CloseLogs();
  EXPECT_EQ(dir.Read("DOWN.TXT"), "xy");
  EXPECT_EQ(dir.Read("READONLY.TXT"), "");
  EXPECT_EQ(b.Row(0), "xy");
}

TEST_F(TerminalLoopTest, KeysComeBeforeReceivedData) {
  b.Receive("r");
  b.keyboard.Type("k");
  EXPECT_TRUE(TerminalTurn(b.sys));
  EXPECT_EQ(b.Row(0), "");
  EXPECT_TRUE(TerminalTurn(b.sys));
  EXPECT_EQ(b.Row(0), "r");
  RunFor(b, 10 * host::kMilli);
  EXPECT_EQ(b.line.SentText(), "k");
}

TEST(TerminalLoopProgramTest, WaitingProgramStepLetsTheTurnCountAsIdle) {
  ScriptBench b;
  b.Add("WMEM", "K");
  b.Add("IFINKEY", "K,5");  // waits up to five seconds for a key
  b.Add("END", "0");
  b.Start();
  EXPECT_TRUE(TerminalTurn(b.sys));  // the declaration ran
  EXPECT_FALSE(TerminalTurn(b.sys));
  EXPECT_FALSE(TerminalTurn(b.sys));
  EXPECT_TRUE(b.running());
}

TEST_F(TerminalLoopTest, EditorSendingALineTakesTheTurnBeforeKeys) {
  b.sys.editors.line_editor.send_state = kLineSending;
  b.keyboard.Type("k");
  EXPECT_TRUE(TerminalTurn(b.sys));
  EXPECT_EQ(b.keyboard.left(), 1u);
  b.sys.editors.line_editor.send_state = kLineIdle;
  TerminalTurn(b.sys);
  EXPECT_EQ(b.keyboard.left(), 0u);
}

TEST_F(TerminalLoopTest, OpenEditorTakesTheTypedKeys) {
  b.sys.editors.line_editor.active = true;
  Type("k");
  RunFor(b, 10 * host::kMilli);
  EXPECT_EQ(b.keyboard.left(), 0u);
  EXPECT_EQ(b.line.SentText(), "");
  EXPECT_EQ(b.sys.terminal.last_key_new, 0);
}

TEST_F(TerminalLoopTest, BusyTurnsReadTheClockOnlyAtTheMachinesOccasionalLook) {
  // Each read of the fake clock moves it one step. Neither a character
  // taken (a Shift-JIS pair among them) nor a poll that finds nothing reads
  // it; the machine looks now and then, far less than once a turn.
  std::string text;
  for (int i = 0; i < 100; ++i) text += "ab\x93\xFA";  // two letters and 日
  b.Receive(text);
  const host::Nanos start = b.clock.Peek();
  int turns = 0;
  for (; b.sys.serial.receive_ring.count != 0 && turns < 1000; ++turns) TerminalTurn(b.sys);
  EXPECT_EQ(turns, 300);
  for (int i = 0; i < 1000; ++i, ++turns) TerminalTurn(b.sys);
  EXPECT_EQ(b.Text(0, 0, 4), "ab\x93\xFA");
  EXPECT_LT((b.clock.Peek() - start) / host::kMicro, turns / 16);
}

TEST_F(TerminalLoopTest, TurnWithNothingToDoReportsSo) {
  EXPECT_FALSE(TerminalTurn(b.sys));
  b.keyboard.Type("q");
  EXPECT_TRUE(TerminalTurn(b.sys));
}

}  // namespace
}  // namespace kvt

/*
 * Checks the status line and the notices that RefreshStatus gives the display, on a fake line and
 * a fake clock. A test changes the state of the system or the line, refreshes, and compares what
 * RecordingStatus collected, so both the texts and the number of calls count. An opened log is
 * noticed only after the machine has slept, hence the Sleep between refreshes, while a closed line
 * is seen without one. Tests with keys run turns of the terminal loop, or the whole loop, to show
 * when a key beeps or clears a notice.
 */
#include "widgets/status_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/terminal_loop.h"
#include "serial/line_settings.h"
#include "widgets/dialog_bench.h"

namespace kvt {
namespace {

using testing::DialogBench;

// What the system gave the display, in order.
class RecordingStatus final : public host::StatusDisplay {
 public:
  // Copies the text, because a string_view does not own it and the tests read the list after the
  // call is over.
  void SetStatusLine(std::string_view text) override { lines.emplace_back(text); }
  void SetNotice(std::string_view text) override { notices.emplace_back(text); }
  int StatusColumns() const override { return columns; }
  int columns = 80;
  std::vector<std::string> lines;
  std::vector<std::string> notices;
};

// Ends the line's far side at a moment of the fake clock, as a peer does
// while kvt waits.
class CloseAt final : public host::Device {
 public:
  CloseAt(host::FakeLine& line, host::Nanos at, std::string reason)
      : line_(line), at_(at), reason_(std::move(reason)) {}
  // Once closed, the line reports it, so later polls do not call Close a second time.
  void Poll(host::Nanos now) override {
    if (now >= at_ && !line_.Closed()) line_.Close(reason_);
  }
  // Asks for a wake at the closing time, so that a sleep with no earlier key due ends there and
  // Poll gets its turn. A closed line needs no more wakes.
  void AddWaits(host::WaitSet& set) override {
    if (!line_.Closed()) set.WakeAt(at_);
  }

 private:
  host::FakeLine& line_;
  host::Nanos at_;
  std::string reason_;
};

// These 18 characters must match what FormatLineSettings writes for the bench's starting settings.
// The column sums of the name tests count on that length too.
constexpr const char* kDefaultSettings = "B9600-C8-S1-PNO-XN";

// The system on a fake line, what it gives the display recorded.
struct StatusBench {
  StatusBench() { FormatLineSettings(b.sys); }
  // Declared before b because b is given its address: members are built in order and destroyed in
  // reverse, so the display outlives the system that uses it.
  RecordingStatus status;
  DialogBench b{testing::BenchParts{.status = &status}};
};

struct StatusLineTest : ::testing::Test, StatusBench {
  // The machine sleeps once, as it does when nothing is left to do.
  void Sleep() { b.machine.WaitUntil(b.clock.Now() + host::kMilli); }
  std::string Shown() const { return status.lines.empty() ? "" : status.lines.back(); }
  // Turns of the terminal loop, sleeping as the loop does, until every key
  // typed is taken.
  void RunKeys() {
    // Ends as soon as the last key is taken, when what it sends may still be on its way. Tests
    // that read SentText therefore let some fake time pass first.
    while (b.keyboard.left() > 0) {
      if (!TerminalTurn(b.sys)) b.machine.Idle();
    }
  }
};

TEST_F(StatusLineTest, NamesTheLineItsSettingsTheLogAndTheLineState) {
  struct Case {
    const char* name;
    std::string detail = {};
    std::uint8_t baud_index = 8;
    std::uint8_t mode = 0x4C;
    std::uint8_t log_open = 0;
    std::uint8_t download_paused = 0;
    bool closed = false;
    bool peer_absent = false;
    LineEncoding encoding = LineEncoding::kShiftJis;
    std::string expected;
  };
  const std::string tail = std::string(" | F1 menu");
  // The log word comes from two flags: it is "open" when either file is open, and "paused" only
  // when a paused download file is the only one. The encoding gets a part of its own when it is
  // not Shift-JIS. In the settings, B19200 is one character longer than B9600 and takes the place
  // of the dash, so both texts have 18 characters.
  const Case cases[] = {
      {.name = "defaults",
       .expected = std::string(" fake | ") + kDefaultSettings + " | log off | line open" + tail},
      {.name = "a pty's path",
       .detail = "/dev/pts/7",
       .expected =
           std::string(" fake /dev/pts/7 | ") + kDefaultSettings + " | log off | line open" + tail},
      {.name = "other settings",
       .baud_index = 9,
       .mode = kModeLength7 | kModeParity | kModeEven | kModeStop2 | kModeXonXoff,
       .expected = " fake | B19200C7-S2-PYE-XY | log off | line open" + tail},
      {.name = "log file",
       .log_open = kLogFileOpen,
       .expected = std::string(" fake | ") + kDefaultSettings + " | log open | line open" + tail},
      {.name = "download file",
       .log_open = kDownloadFileOpen,
       .expected = std::string(" fake | ") + kDefaultSettings + " | log open | line open" + tail},
      {.name = "download file paused",
       .log_open = kDownloadFileOpen,
       .download_paused = 1,
       .expected = std::string(" fake | ") + kDefaultSettings + " | log paused | line open" + tail},
      {.name = "log file beside a paused download file",
       .log_open = kLogFileOpen | kDownloadFileOpen,
       .download_paused = 1,
       .expected = std::string(" fake | ") + kDefaultSettings + " | log open | line open" + tail},
      {.name = "closed",
       .closed = true,
       .expected = std::string(" fake | ") + kDefaultSettings + " | log off | line closed" + tail},
      {.name = "nobody on a pty's other side",
       .detail = "/dev/pts/7",
       .peer_absent = true,
       .expected = std::string(" fake /dev/pts/7 | ") + kDefaultSettings +
                   " | log off | other side closed" + tail},
      {.name = "a line in utf-8",
       .encoding = LineEncoding::kUtf8,
       .expected =
           std::string(" fake | ") + kDefaultSettings + " | utf-8 | log off | line open" + tail},
      {.name = "a line in euc-jp",
       .encoding = LineEncoding::kEucJp,
       .expected =
           std::string(" fake | ") + kDefaultSettings + " | euc-jp | log off | line open" + tail},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StatusBench bench;
    DialogBench& t = bench.b;
    t.line.SetDetail(c.detail);
    t.sys.serial.line_settings.baud_index = c.baud_index;
    t.sys.serial.line_settings.mode = c.mode;
    // The constructor formatted the defaults, and baud_index and mode have been set since, so the
    // text has to be made again before the refresh.
    FormatLineSettings(t.sys);
    t.sys.terminal.log_open = c.log_open;
    t.sys.terminal.download_paused = c.download_paused;
    if (c.closed) t.line.Close();
    t.line.SetPeerAbsent(c.peer_absent);
    t.sys.line_coding.encoding = c.encoding;
    RefreshStatus(t.sys);
    ASSERT_EQ(bench.status.lines.size(), 1u);
    EXPECT_EQ(bench.status.lines[0], c.expected);
  }
}

// The settings, the log, the line's state and the menu key take 53 of the
// 80 columns while the line is open; the name gets the 26 after the
// leading blank.
TEST_F(StatusLineTest, ANameTooLongForItsColumnsIsCutAndOutsideTextIsMadePrintable) {
  struct Case {
    const char* name;
    std::string detail;
    bool peer_absent = false;
    std::string expected_name;
    int columns = 80;  // the display's
  };
  // Of 26 columns "fake " takes 5, so 21 letters fit; with 22, the cut leaves 20 and a column for
  // the ellipsis. At 1000 columns the name gets 5 + 180 + 1 = 186, which with the other 54 makes
  // 240, the most used. The state of an absent peer is 8 characters longer, so 18 columns remain:
  // 5 + 12 + 1. Nine wide characters after "fake x" reach column 24; a tenth would leave no room
  // for the ellipsis, so the name ends one column short.
  const Case cases[] = {
      {.name = "fits exactly",
       .detail = std::string(21, 'a'),
       .expected_name = "fake " + std::string(21, 'a')},
      {.name = "one column too many",
       .detail = std::string(22, 'a'),
       .expected_name = "fake " + std::string(20, 'a') + "\xE2\x80\xA6"},
      {.name = "a wider terminal gives the name its columns",
       .detail = std::string(41, 'a'),
       .expected_name = "fake " + std::string(41, 'a'),
       .columns = 100},
      {.name = "a terminal wider than the most is taken as the most",
       .detail = std::string(500, 'a'),
       .expected_name = "fake " + std::string(180, 'a') + "\xE2\x80\xA6",
       .columns = 1000},
      {.name = "a narrower display still has the screen's columns",
       .detail = std::string(22, 'a'),
       .expected_name = "fake " + std::string(20, 'a') + "\xE2\x80\xA6",
       .columns = 40},
      {.name = "the longer line state leaves fewer columns",
       .detail = std::string(40, 'b'),
       .peer_absent = true,
       .expected_name = "fake " + std::string(12, 'b') + "\xE2\x80\xA6"},
      // 日本語 repeated: wide characters, two columns each, never cut in half.
      {.name = "wide characters",
       .detail = "x\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"
                 "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",
       .expected_name = "fake x\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x97\xA5\xE6\x9C\xAC"
                        "\xE8\xAA\x9E\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE2\x80\xA6"},
      {.name = "control characters",
       .detail = "a\x1b[31mb\x01\x7f",
       .expected_name = "fake a?[31mb??"},
      {.name = "bytes that are no UTF-8",
       .detail = "\xFF\xC3(\xE6\x97",
       .expected_name = "fake ?"
                        "?(?"
                        "?"},
      {.name = "a C1 control",
       .detail = "\xC2\x9B"
                 "1m",
       .expected_name = "fake ??1m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StatusBench bench;
    bench.status.columns = c.columns;
    bench.b.line.SetDetail(c.detail);
    bench.b.line.SetPeerAbsent(c.peer_absent);
    RefreshStatus(bench.b.sys);
    ASSERT_EQ(bench.status.lines.size(), 1u);
    const std::string state = c.peer_absent ? "other side closed" : "line open";
    // Control characters and bytes that are no UTF-8 come out as one ? per byte: FF, C3, E6 and 97
    // give four, and the C1 control C2 9B gives two.
    EXPECT_EQ(bench.status.lines[0], " " + c.expected_name + " | " + kDefaultSettings +
                                         " | log off | " + state + " | F1 menu");
  }
}

TEST_F(StatusLineTest, IsGivenToTheDisplayOnlyWhenItChangedAndLookedAtAfterASleep) {
  RefreshStatus(b.sys);
  RefreshStatus(b.sys);
  ASSERT_EQ(status.lines.size(), 1u);
  // While the machine is busy (no sleep since the last look) a log opened
  // by a running program waits for the next look.
  b.sys.terminal.log_open = kLogFileOpen;
  RefreshStatus(b.sys);
  EXPECT_EQ(status.lines.size(), 1u);
  Sleep();
  RefreshStatus(b.sys);
  ASSERT_EQ(status.lines.size(), 2u);
  EXPECT_NE(status.lines[1].find("| log open |"), std::string::npos) << status.lines[1];
  // A sleep only allows a new look. The text found is the same, so the display is given nothing
  // and the count stays 2.
  Sleep();
  RefreshStatus(b.sys);
  EXPECT_EQ(status.lines.size(), 2u);
  EXPECT_TRUE(status.notices.empty());
}

TEST_F(StatusLineTest, ASettingsChoiceShowsAtTheFirstTurnThatFindsNothingAfterTheDialog) {
  RefreshStatus(b.sys);
  // Typed ahead, so the dialog has each key at once: 19200, then done.
  for (std::uint16_t key :
       {testing::kKeyF3, std::uint16_t{'1'}, std::uint16_t{'6'}, std::uint16_t{'6'}}) {
    b.keyboard.Type(key);
  }
  while (b.keyboard.left() > 0) TerminalTurn(b.sys);
  RefreshStatus(b.sys);
  EXPECT_EQ(Shown(), " fake | B19200C8-S1-PNO-XN | log off | line open | F1 menu");
}

TEST_F(StatusLineTest, AClosedLineIsToldAtOnceWithItsReason) {
  struct Case {
    const char* reason;
    const char* notice;
  };
  // An empty reason drops the brackets as well, and a control character in the peer's words
  // reaches the display as a ?.
  const Case cases[] = {
      {.reason = "command exited with status 1",
       .notice = "line closed: fake (command exited with status 1)"},
      {.reason = "", .notice = "line closed: fake"},
      {.reason = "peer said \x07goodbye", .notice = "line closed: fake (peer said ?goodbye)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    StatusBench bench;
    RefreshStatus(bench.b.sys);
    // No sleep between: an end is seen even while the machine is busy.
    bench.b.line.Close(c.reason);
    RefreshStatus(bench.b.sys);
    // The end is news only once: this second refresh adds neither a notice nor a line.
    RefreshStatus(bench.b.sys);
    EXPECT_EQ(bench.status.notices, std::vector<std::string>{c.notice});
    ASSERT_EQ(bench.status.lines.size(), 2u);
    EXPECT_NE(bench.status.lines[1].find("| line closed |"), std::string::npos)
        << bench.status.lines[1];
  }
}

TEST_F(StatusLineTest, KeysForAClosedLineBeepOncePerKeyAndTheNoticeGoesAtTheFirst) {
  b.line.Close("connection closed by the peer");
  RefreshStatus(b.sys);
  ASSERT_EQ(status.notices.size(), 1u);
  b.keyboard.Type('a');
  b.keyboard.Type(0x93);  // 日 as the keyboard gives it: lead, then trail
  b.keyboard.Type(0xFA);
  b.keyboard.Type(testing::kKeyUp);
  RunKeys();
  // Four key codes but three beeps: the lead byte 93h and the trail byte FAh count as one key,
  // beside a and the up key. The first key empties the notice, and the others add no further empty
  // one.
  EXPECT_EQ(b.speaker.beeps(), 3);
  EXPECT_EQ(status.notices,
            (std::vector<std::string>{"line closed: fake (connection closed by the peer)", ""}));
  b.machine.WaitUntil(b.clock.Now() + 100 * host::kMilli);
  EXPECT_EQ(b.line.SentText(), "");
  // A program still sees what was typed.
  EXPECT_EQ(b.sys.terminal.last_key_new, 1);
}

TEST_F(StatusLineTest, KeysNotMeantForTheLineDoNotBeepWhenItHasClosed) {
  b.line.Close();
  // With sending off and local echo on, the key is for the screen only, so the closed line is no
  // reason to beep.
  b.sys.terminal.key_send_off = 1;
  b.sys.terminal.local_echo = 1;
  b.keyboard.Type('k');
  RunKeys();
  EXPECT_EQ(b.speaker.beeps(), 0);
  EXPECT_EQ(b.Row(0), "k");
}

TEST_F(StatusLineTest, AKeyTakesANoticeAwayOnAnOpenLineAndGoesToTheLine) {
  // An absent peer is not a closed line: the key is still sent and nothing beeps.
  b.line.SetPeerAbsent(true);
  RefreshStatus(b.sys);
  b.keyboard.Type('z');
  RunKeys();
  b.machine.WaitUntil(b.clock.Now() + 100 * host::kMilli);
  EXPECT_EQ(b.line.SentText(), "z");
  EXPECT_EQ(b.speaker.beeps(), 0);
  EXPECT_EQ(status.notices,
            (std::vector<std::string>{"fake: waiting for a program to open it", ""}));
}

TEST_F(StatusLineTest, APtyNobodyHoldsOpenHasANoticeUntilAProgramOpensIt) {
  b.line.SetDetail("/dev/pts/9");
  b.line.SetPeerAbsent(true);
  RefreshStatus(b.sys);
  b.line.SetPeerAbsent(false);
  Sleep();
  RefreshStatus(b.sys);
  // The peer was there at the last look, so now the notice says "other side closed" and "again".
  // The first notice, with no peer seen yet, only tells of waiting, and the peer's arrival in
  // between emptied it.
  b.line.SetPeerAbsent(true);
  Sleep();
  RefreshStatus(b.sys);
  EXPECT_EQ(status.notices,
            (std::vector<std::string>{
                "fake /dev/pts/9: waiting for a program to open it", "",
                "fake /dev/pts/9: other side closed; waiting for a program to open it again"}));
  ASSERT_EQ(status.lines.size(), 3u);
  EXPECT_NE(status.lines[0].find("| other side closed |"), std::string::npos);
  EXPECT_NE(status.lines[1].find("| line open |"), std::string::npos);
  EXPECT_NE(status.lines[2].find("| other side closed |"), std::string::npos);
  // A line that ends after that says so instead.
  b.line.Close("device gone");
  RefreshStatus(b.sys);
  EXPECT_EQ(status.notices.back(), "line closed: fake (device gone)");
}

TEST_F(StatusLineTest, ANoticeOfTheSystemsOwnStandsBesideNewsOfTheLineUntilAKey) {
  RefreshStatus(b.sys);
  // This text stays in front while news of the line is joined behind it with a bar. When the peer
  // returns only the news goes, the end of the line then takes its place, and the key clears both
  // parts together: five notices in all.
  ShowUserNotice(b.sys, "download A.BIN complete, 3 bytes");
  b.line.SetPeerAbsent(true);
  Sleep();
  RefreshStatus(b.sys);
  b.line.SetPeerAbsent(false);
  Sleep();
  RefreshStatus(b.sys);
  b.line.Close("peer gone");
  RefreshStatus(b.sys);
  b.keyboard.Type('x');
  RunKeys();
  EXPECT_EQ(status.notices,
            (std::vector<std::string>{
                "download A.BIN complete, 3 bytes",
                "download A.BIN complete, 3 bytes | fake: other side closed; waiting for a "
                "program to open it again",
                "download A.BIN complete, 3 bytes",
                "download A.BIN complete, 3 bytes | line closed: fake (peer gone)", ""}));
}

// The whole loop: the peer goes while kvt waits, the user is told, a typed
// key beeps, and the menu still quits.
TEST_F(StatusLineTest, TheLoopTellsOfAnEndWhileItWaitsAndStillQuits) {
  // On the fake clock x is sent at 0 s, the line closes at 1 s, y beeps at 2 s, and from 3 s F1, z
  // and 1 lead through the menu to the end. Hence one beep, and only x sent.
  CloseAt close(b.line, 1 * host::kSecond, "peer gone");
  ASSERT_TRUE(b.machine.Attach(close));
  b.keyboard.Type('x');
  b.keyboard.Type('y', 2 * host::kSecond);
  b.keyboard.Type(testing::kKeyF1, 3 * host::kSecond);
  b.keyboard.Type('z', 3 * host::kSecond);
  b.keyboard.Type('1', 3 * host::kSecond);
  b.keyboard.on_take = [&](int number, std::uint16_t) {
    // Keys are counted from 1, so this is y: the notice must already stand when the key is taken,
    // since the key then clears it.
    if (number == 2) {
      EXPECT_EQ(status.notices, std::vector<std::string>{"line closed: fake (peer gone)"});
    }
  };
  TerminalLoop(b.sys);
  // The device is a local while the machine belongs to the fixture, so it has to be taken off
  // before it goes out of scope.
  b.machine.Detach(close);
  EXPECT_TRUE(b.sys.core.shutdown_done);
  EXPECT_EQ(b.line.SentText(), "x");
  EXPECT_EQ(b.speaker.beeps(), 1);
  EXPECT_EQ(status.notices, (std::vector<std::string>{"line closed: fake (peer gone)", ""}));
  ASSERT_GE(status.lines.size(), 2u);
  EXPECT_EQ(status.lines[0],
            std::string(" fake | ") + kDefaultSettings + " | log off | line open | F1 menu");
  EXPECT_EQ(status.lines.back(),
            std::string(" fake | ") + kDefaultSettings + " | log off | line closed | F1 menu");
}

}  // namespace
}  // namespace kvt

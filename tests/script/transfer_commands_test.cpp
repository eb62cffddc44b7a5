// BINDN and BINUP start the binary transfers from a program with a name
// and a protocol; CLOSE ends the session, after what was queued for the
// line has gone out. In check mode each only reads its operand.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/terminal_loop.h"
#include "host/machine/run_deadline.h"
#include "script/script_bench.h"
#include "serial/driver_setup.h"
#include "support/temp_directory.h"
#include "support/working_directory.h"
#include "transfer/transfer_state.h"

namespace kvt::testing {
namespace {

// Compared whole with screen row 0, so the leading space and the two spaces before END count.
constexpr char kEndBanner[] = " KVT900ZX Ver.R1.02b (2001/04/01)  END";

struct TransferCommandsTest : ::testing::Test {
  // Members are built in this order and destroyed in reverse: the directory must exist before cwd
  // takes its path, and cwd goes before the directory does. The bench comes last, so it starts
  // with the working directory already in place.
  test::TempDirectory dir;
  WorkingDirectory cwd{dir.path()};
  ScriptBench b;

  // Registers are numbered from 1 here and from 0 in the array. The register is zeroed first, so a
  // short text leaves no tail of a longer one and an empty text leaves all zeros. The text must
  // fit the register.
  void SetWm(int number, const std::string& text) {
    auto& wm = b.sys.script.registers.wm[number - 1];
    wm.fill(0);
    for (std::size_t i = 0; i < text.size(); ++i) wm[i] = static_cast<std::uint8_t>(text[i]);
  }
  // Bytes from the peer, taken into the driver's ring as they arrive.
  static void Receive(ScriptBench& bench, std::string_view bytes) {
    // The bytes arrive at the present fake time, and the driver is polled after that. The loop
    // then makes one receive poll more than there are bytes, five for "late".
    bench.line.Arrive(bench.clock.Peek(), bytes);
    bench.uart.Poll(bench.clock.Now());
    for (std::size_t i = 0; i <= bytes.size(); ++i) bench.machine.ReceivePoll();
    bench.machine.SafePoint();
  }
  // The record counts its characters in length, so whatever lies behind them in the array is left
  // out.
  std::string RecordName() const {
    const CurrentFileName& record = b.sys.platform.current_file_name;
    return std::string(record.name.begin(), record.name.begin() + record.length);
  }
};

TEST_F(TransferCommandsTest, InCheckModeNothingStartsOrEnds) {
  b.Add("WMEM", "W");
  SetWm(1, "REG.BIN");
  // The file exists, so a BINUP that did start would have something to send.
  dir.Write("UP.BIN", "data");
  // The record is compared with what it held before the loop, so the test does not depend on the
  // bench's starting value.
  const std::string record = RecordName();
  for (const auto& [keyword, operand] : {std::pair{"BINDN", "DOWN.BIN,2"},
                                         {"BINDN", "$W,4"},
                                         {"BINUP", "UP.BIN,3"},
                                         {"BINUP", "$W"},
                                         {"CLOSE", ""}}) {
    SCOPED_TRACE(std::string(keyword) + " " + operand);
    EXPECT_EQ(b.Call(b.Add(keyword, operand), true), 0);
  }
  // Sent bytes show on the line as fake time passes. Without this wait an empty SentText could
  // just mean that they had not left yet.
  b.machine.WaitUntil(b.clock.Now() + 50 * host::kMilli);
  EXPECT_EQ(b.line.SentText(), "");
  EXPECT_FALSE(dir.Exists("DOWN.BIN"));
  EXPECT_EQ(RecordName(), record);
  EXPECT_EQ(b.sys.console.open_windows, 0);
  EXPECT_FALSE(b.sys.core.shutdown_done);
  EXPECT_TRUE(b.line.dtr());
}

TEST_F(TransferCommandsTest, BindnAsksTheSenderAsTheProtocolDigitChooses) {
  struct Case {
    const char* operand;
    // Empty where no file may appear. These are the YMODEM digits 4 and 5, whose download never
    // hears a block 0 here.
    const char* file;
    std::uint8_t start;  // the first byte the download sends
  };
  // A missing digit, 9, a letter and nothing after the comma are all expected to start as digit 1
  // does, with NAK.
  const Case cases[] = {
      {.operand = "A.BIN", .file = "A.BIN", .start = kNak},
      {.operand = "B.BIN,1", .file = "B.BIN", .start = kNak},
      {.operand = "C.BIN,2", .file = "C.BIN", .start = kStartCrc},
      {.operand = "D.BIN,3", .file = "D.BIN", .start = kStartCrc},
      {.operand = "E.BIN,4", .file = "", .start = kStartCrc},
      {.operand = "F.BIN,5", .file = "", .start = kStartStreaming},
      {.operand = "G.BIN,9", .file = "G.BIN", .start = kNak},
      {.operand = "H.BIN,x", .file = "H.BIN", .start = kNak},
      {.operand = "I.BIN,", .file = "I.BIN", .start = kNak},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operand);
    // Drops what the previous case sent, so that front() below is this case's first byte.
    b.line.ClearRecord();
    const int at = b.Add("BINDN", c.operand);
    EXPECT_EQ(b.Call(at, true), 0);
    EXPECT_TRUE(b.line.sent().empty()) << "the check pass only reads the operand";
    // Nobody sends: the download gives up after its retries, and the
    // program goes on.
    EXPECT_EQ(b.Call(at), 0);
    ASSERT_FALSE(b.line.sent().empty());
    EXPECT_EQ(b.line.sent().front().byte, c.start);
    // XMODEM creates the named file before it starts; YMODEM waits for
    // the name of block 0.
    if (c.file[0] != 0) {
      EXPECT_TRUE(dir.Exists(c.file));
    }
    // The names here are all five characters long, so "C.BIN,2" is cut to "C.BIN". The record must
    // hold the name for digits 4 and 5 too, although no file is created.
    const std::string name = std::string(c.operand).substr(0, 5);
    EXPECT_EQ(RecordName(), name);
    EXPECT_EQ(b.sys.console.open_windows, 0) << "the status window is closed";
  }
  EXPECT_FALSE(dir.Exists("E.BIN"));
  EXPECT_FALSE(dir.Exists("F.BIN"));
}

TEST_F(TransferCommandsTest, ANameFromARegisterIsReadWhenTheCommandRuns) {
  b.Add("WMEM", "W");
  const int bindn = b.Add("BINDN", "$W,2");
  // The register is empty for the check pass and filled before the run. A name read during the
  // check would therefore be missing from the record and the directory.
  SetWm(1, "");
  EXPECT_EQ(b.Call(bindn, true), 0) << "the check pass looks at the name only";
  SetWm(1, "FROMWM.BIN");
  EXPECT_EQ(b.Call(bindn), 0);
  EXPECT_EQ(RecordName(), "FROMWM.BIN");
  EXPECT_TRUE(dir.Exists("FROMWM.BIN"));
  ASSERT_FALSE(b.line.sent().empty());
  EXPECT_EQ(b.line.sent().front().byte, kStartCrc);
}

TEST_F(TransferCommandsTest, AFaultyNameFailsAndNothingStarts) {
  struct Case {
    const char* name;
    const char* keyword;
    std::string operand;
    std::string wm;  // the text of register W
    // True when the operand alone shows the fault. A register's contents are judged at the run, so
    // "$W,3" with W empty returns 0 in the check pass and 1 when run.
    bool fails_in_check;
  };
  const Case cases[] = {
      {.name = "empty", .keyword = "BINDN", .operand = ",2", .wm = "", .fails_in_check = true},
      {.name = "empty", .keyword = "BINUP", .operand = "", .wm = "", .fails_in_check = true},
      {.name = "58 characters",
       .keyword = "BINDN",
       .operand = std::string(58, 'N') + ",1",
       .wm = "",
       .fails_in_check = true},
      {.name = "58 characters",
       .keyword = "BINUP",
       .operand = std::string(58, 'N'),
       .wm = "",
       .fails_in_check = true},
      {.name = "undeclared register",
       .keyword = "BINDN",
       .operand = "$NONE",
       .wm = "",
       .fails_in_check = true},
      {.name = "empty register",
       .keyword = "BINDN",
       .operand = "$W,3",
       .wm = "",
       .fails_in_check = false},
      {.name = "58 characters in the register",
       .keyword = "BINUP",
       .operand = "$W",
       .wm = std::string(58, 'N'),
       .fails_in_check = false},
  };
  b.Add("WMEM", "W");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keyword) + " " + c.name);
    // Set for each case, also to the empty text, so no case sees the name an earlier one left in
    // W.
    SetWm(1, c.wm);
    const int at = b.Add(c.keyword, c.operand);
    EXPECT_EQ(b.Call(at, true), c.fails_in_check ? 1 : 0);
    EXPECT_EQ(b.Call(at), 1);
    EXPECT_TRUE(b.line.sent().empty());
    EXPECT_EQ(b.sys.console.open_windows, 0);
  }
}

TEST_F(TransferCommandsTest, BinupSendsTheNamedFileInTheBlocksOfTheChosenProtocol) {
  struct Case {
    const char* operand;
    const char* request;  // what the receiver asks with
    // A std::string because block 0 contains NUL bytes. The explicit length 10 covers three header
    // bytes, the six characters of UP.BIN and the NUL that ends the name; without it the text
    // would stop at the second byte.
    std::string opening;  // the first bytes of the first block
  };
  const Case cases[] = {
      {.operand = "UP.BIN", .request = "\x15", .opening = "\x01\x01\xFE"},
      {.operand = "UP.BIN,2", .request = "C", .opening = "\x01\x01\xFE"},
      {.operand = "UP.BIN,3", .request = "C", .opening = "\x02\x01\xFE"},
      {.operand = "UP.BIN,4", .request = "C", .opening = std::string("\x01\x00\xFFUP.BIN\0", 10)},
      {.operand = "UP.BIN,5", .request = "G", .opening = std::string("\x01\x00\xFFUP.BIN\0", 10)},
  };
  // 300 bytes need three blocks of 128 but fit in one of 1024, the size that the opening byte 02
  // of digit 3 announces.
  dir.Write("UP.BIN", std::string(300, 'u'));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operand);
    b.line.ClearRecord();
    const int at = b.Add("BINUP", c.operand);
    EXPECT_EQ(b.Call(at, true), 0);
    // The receiver has asked before the upload starts; it says nothing
    // after the first block, so the upload gives up.
    b.line.Arrive(b.clock.Peek(), c.request);
    EXPECT_EQ(b.Call(at), 0);
    // The CAN bytes of the give-up leave after the command.
    b.machine.WaitUntil(b.clock.Now() + 50 * host::kMilli);
    EXPECT_EQ(b.line.SentText().substr(0, c.opening.size()), c.opening);
    // The peer's silence ends the upload, so the last four bytes on the line must be CANs.
    EXPECT_EQ(b.line.SentText().substr(b.line.SentText().size() - 4), "\x18\x18\x18\x18");
    EXPECT_EQ(b.sys.console.open_windows, 0);
  }
}

// "/" separates directories as "\\" does: the download lands in the named
// subdirectory, and an old file there is moved aside beside it.
TEST_F(TransferCommandsTest, BindnWritesIntoTheSubdirectoryASlashNames) {
  std::filesystem::create_directories(dir / "sub/logs");
  dir.Write("sub/old.bin", "old");
  for (const char* operand : {"sub/logs/new.bin,2", "sub\\logs/mixed.bin,2", "sub/old.bin,2"}) {
    SCOPED_TRACE(operand);
    EXPECT_EQ(b.Call(b.Add("BINDN", operand)), 0);
    ASSERT_FALSE(b.line.sent().empty());
    EXPECT_EQ(b.line.sent().front().byte, kStartCrc);
    b.line.ClearRecord();
  }
  EXPECT_EQ(test::Entries(dir / "sub/logs"), (std::vector<std::string>{"mixed.bin", "new.bin"}));
  EXPECT_EQ(test::Entries(dir / "sub"), (std::vector<std::string>{"OLD.KBK", "logs", "old.bin"}));
  EXPECT_EQ(dir.Read("sub/OLD.KBK"), "old");
  EXPECT_EQ(test::Entries(dir.path()), std::vector<std::string>{"sub"});
}

// A YMODEM header names the file without the directories it was sent from.
TEST_F(TransferCommandsTest, BinupSendsAFileASlashNamesUnderItsOwnName) {
  std::filesystem::create_directories(dir / "sub/logs");
  dir.Write("sub/logs/up.bin", std::string(300, 'u'));
  const int at = b.Add("BINUP", "sub/logs/up.bin,4");
  b.line.Arrive(b.clock.Peek(), "C");
  EXPECT_EQ(b.Call(at), 0);
  b.machine.WaitUntil(b.clock.Now() + 50 * host::kMilli);
  const std::string opening("\x01\x00\xFFup.bin\0", 10);
  EXPECT_EQ(b.line.SentText().substr(0, opening.size()), opening);
}

TEST_F(TransferCommandsTest, BinupOfAMissingFileEndsTheStepAndTheProgramGoesOn) {
  for (const char* operand : {"NOFILE.BIN", "NOFILE.BIN,4"}) {
    SCOPED_TRACE(operand);
    // Cleared in each pass, so that the 1 expected below has to come from this pass's calls.
    b.sys.transfer.show_duplicates = 0;
    const int at = b.Add("BINUP", operand);
    EXPECT_EQ(b.Call(at, true), 0);
    // Unlike a faulty name, which returns 1, a file that cannot be found returns 0, and its name
    // is still recorded.
    EXPECT_EQ(b.Call(at), 0);
    EXPECT_EQ(RecordName(), "NOFILE.BIN");
    EXPECT_EQ(b.sys.transfer.show_duplicates, 1) << "a program's upload counts repeats";
    EXPECT_EQ(b.sys.console.open_windows, 0);
  }
}

TEST_F(TransferCommandsTest, CloseEndsTheSessionWhenRunAndNotInTheCheckPass) {
  const int close = b.Add("CLOSE");
  // The check pass goes first on the same bench: had it closed anything, the two expectations
  // after it would fail before the real run.
  EXPECT_EQ(b.Call(close, true), 0);
  EXPECT_FALSE(b.sys.core.shutdown_done);
  EXPECT_TRUE(b.line.dtr());
  EXPECT_EQ(b.Call(close), 0);
  EXPECT_TRUE(b.sys.core.shutdown_done);
  EXPECT_EQ(b.Row(0), kEndBanner);
  EXPECT_FALSE(b.line.dtr()) << "the port is given back";
}

TEST_F(TransferCommandsTest, AfterCloseTheTurnShowsAndSendsNothingMore) {
  b.Add("CLOSE");
  b.Add("SEND", "after");
  b.Start();
  // Bytes the driver already holds in its ring when the program ends.
  Receive(b, "late");
  // If the ring were empty, the blank row 1 below would prove nothing.
  ASSERT_GT(b.sys.serial.receive_ring.count, 0);
  TerminalTurn(b.sys);
  EXPECT_TRUE(b.sys.core.shutdown_done);
  EXPECT_EQ(b.Row(0), kEndBanner);
  EXPECT_EQ(b.Row(1), "");
  // Gives a SEND that ran after the CLOSE time to reach the line before the line is found empty.
  b.machine.WaitUntil(b.clock.Now() + 50 * host::kMilli);
  EXPECT_EQ(b.line.SentText(), "");
}

// A program queues text, then ends the session while the line holds it
// back. What was queued reaches the peer once the line takes it again;
// a line that never does ends the wait after about two seconds.
TEST_F(TransferCommandsTest, CloseSendsWhatIsQueuedBeforeThePortIsGivenBack) {
  struct Case {
    const char* name;
    bool xoff;                   // the peer stopped us (else the line takes nothing)
    host::Nanos released_after;  // 0: never
  };
  const Case cases[] = {
      {.name = "line full for a while", .xoff = false, .released_after = 700 * host::kMilli},
      {.name = "peer's XOFF, then XON", .xoff = true, .released_after = 1500 * host::kMilli},
      {.name = "line full for good", .xoff = false, .released_after = 0},
      {.name = "peer's XOFF for good", .xoff = true, .released_after = 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case ends its own session and leaves its line blocked or released, so it needs a bench
    // of its own.
    ScriptBench s;
    if (c.xoff) {
      ASSERT_TRUE(ApplySettings(s.sys, "XY"));
      Receive(s, "\x13");
      // Proves that the XOFF took effect. Otherwise the text would leave at once and the case
      // would not test the wait.
      ASSERT_EQ(s.sys.serial.transmit_allowed, 0);
    } else {
      s.line.SetWriteRoom(0);
    }
    std::string queued;
    for (int i = 0; i < 4; ++i) {
      // Four pieces of 200 characters, each of its own letter, so a lost or swapped piece shows
      // when the 800 are compared.
      const std::string text(200, static_cast<char>('a' + i));
      queued += text;
      EXPECT_EQ(s.Call(s.Add("SEND", text)), 0);
    }
    const host::Nanos closing = s.clock.Now();
    // Lets the line go again at a set fake time, while CLOSE is waiting. With released_after 0 it
    // would fall due at the moment of closing, so for those cases it is never attached.
    host::RunDeadline release(closing + c.released_after, [&] {
      if (c.xoff) {
        s.line.Arrive(s.clock.Peek(), "\x11");
      } else {
        s.line.SetWriteRoom(std::numeric_limits<std::size_t>::max());
      }
    });
    if (c.released_after != 0) s.machine.Attach(release);
    EXPECT_EQ(s.Call(s.Add("CLOSE")), 0);
    const host::Nanos took = s.clock.Now() - closing;
    // Detached under the same condition as it was attached, before release and the locals it
    // refers to go out of scope.
    if (c.released_after != 0) s.machine.Detach(release);
    EXPECT_TRUE(s.sys.core.shutdown_done);
    if (c.released_after != 0) {
      EXPECT_EQ(s.line.SentText(), queued);
      // CLOSE must go on soon after the release instead of sitting out its full wait: released at
      // 700 ms, it has to be done before 900 ms.
      EXPECT_LT(took, c.released_after + 200 * host::kMilli);
    } else {
      // A line that never frees gets nothing, yet the shutdown checked above still happens. The
      // bounds of 1.9 and 3 seconds bracket the wait of about two.
      EXPECT_EQ(s.line.SentText(), "");
      EXPECT_GE(took, 1900 * host::kMilli);
      EXPECT_LT(took, 3 * host::kSecond);
    }
  }
}

}  // namespace
}  // namespace kvt::testing

// The kvt binary at start-up, as a user starts it: the keys of a headless
// run offered from the first moment, the program the command line names
// (found, missing, given with its extension, written with LF alone), the
// line settings of --settings, an open failure on the port the settings
// file chose, and the run-time limit counted from the start.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "host/lines/pty_pair.h"
#include "support/kvt_run.h"
#include "support/temp_directory.h"
#include "support/tmux_pane.h"

namespace kvt::test {
namespace {

const char kBanner[] = "KVT900ZX Communication Terminal Version R1.02b (2001/04/01)";

// Whether a row of the dump holds the text.
bool Shows(const std::vector<std::string>& rows, const std::string& text) {
  for (const std::string& row : rows) {
    if (row.find(text) != std::string::npos) return true;
  }
  return false;
}

// A program whose last line has no line end has no END: the report waits
// for a key. With no key in the file the dump at --timeout shows it; a key
// of the file closes it, as a user's key would.
TEST(KvtStartupCommandTest, AStartUpReportWaitsForTheNextKeyOfTheFile) {
  const struct {
    const char* keys;
    bool report_shown;
  } cases[] = {
      {.keys = "", .report_shown = true},
      {.keys = "x", .report_shown = false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    TempDirectory dir;
    dir.Write("NOEND.PRG", "DISP \"x\"\r\nEND \"0\"");
    dir.Write("keys.txt", c.keys);
    const Outcome out = RunKvt(dir,
                               "--headless --line loopback --keys keys.txt --screen-dump "
                               "screen.txt --timeout 2 NOEND");
    EXPECT_EQ(out.status, 124) << out.stderr_text;
    const std::vector<std::string> rows = Lines(dir.Read("screen.txt"));
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(Shows(rows, "no END command"), c.report_shown) << dir.Read("screen.txt");
    EXPECT_EQ(Shows(rows, "Please push the key to something"), c.report_shown);
    EXPECT_EQ(rows[0], kBanner);
  }
}

// The keys of the file are there while the start-up files are read, as a
// user's keys would be: ESC stops the reading of "KVTI", so its choice of
// COM2 (whose line cannot be opened) is never read.
TEST(KvtStartupCommandTest, EscapeInTheKeyFileStopsTheSettingsFileAtStartUp) {
  const struct {
    const char* keys;
    int status;
  } cases[] = {
      {.keys = "", .status = 1},
      {.keys = "<ESC>", .status = 124},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    TempDirectory dir;
    dir.Write("KVTI", "*M\r\n2\r\n");
    dir.Write("keys.txt", c.keys);
    const Outcome out = RunKvt(dir, "--headless --keys keys.txt --com1 loopback --com2 " +
                                        Quote(dir / "no-such-tty") + " --timeout 1");
    EXPECT_EQ(out.status, c.status) << out.stderr_text;
  }
}

// A name the user typed and mistyped ends kvt with one line naming the
// file, before the screen is touched: no dump is written, and without a
// terminal the message is still the program's, not the terminal's.
TEST(KvtStartupCommandTest, AProgramThatCannotBeFoundEndsKvtBeforeTheScreen) {
  const struct {
    const char* arguments;
    const char* message;
  } cases[] = {
      {.arguments = "--headless --screen-dump screen.txt NOSUCH",
       .message = "kvt: program NOSUCH.PRG not found"},
      {.arguments = "--screen-dump screen.txt nosuch.prg",
       .message = "kvt: program nosuch.prg not found"},
      {.arguments = "--headless --screen-dump screen.txt DEMO.TXT",
       .message = "kvt: program DEMO.TXT.PRG not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    TempDirectory dir;
    dir.Write("DEMO.TXT", "DISP \"x\"\r\nEND \"0\"\r\n");
    const Outcome out = RunKvt(dir, std::string("--line loopback ") + c.arguments);
    EXPECT_EQ(out.status, 2);
    EXPECT_EQ(Lines(out.stderr_text), std::vector<std::string>{c.message});
    EXPECT_FALSE(dir.Exists("screen.txt"));
  }
}

// DEMO.PRG is read as DEMO.PRG, and a program written with LF alone runs
// as the same program with CR LF does.
TEST(KvtStartupCommandTest, DemoProgramsRunByEitherNameAndWithEitherLineEnd) {
  const std::string crlf = "DISP \"demo ran\"\r\nEND \"1\"\r\n";
  const std::string lf = "DISP \"demo ran\"\nEND \"1\"\n";
  const struct {
    const char* argument;
    std::string file;
  } cases[] = {
      {.argument = "DEMO", .file = crlf},
      {.argument = "DEMO.PRG", .file = crlf},
      {.argument = "DEMO.PRG", .file = lf},
      {.argument = "demo", .file = lf},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.argument) + (c.file == lf ? " (LF)" : " (CR LF)"));
    TempDirectory dir;
    dir.Write("DEMO.PRG", c.file);
    const Outcome out = RunKvt(dir, std::string("--headless --line loopback --screen-dump "
                                                "screen.txt --timeout 2 ") +
                                        c.argument);
    EXPECT_EQ(out.status, 124) << out.stderr_text;
    const std::vector<std::string> rows = Lines(dir.Read("screen.txt"));
    EXPECT_TRUE(Shows(rows, "demo ran")) << dir.Read("screen.txt");
    EXPECT_TRUE(Shows(rows, "Program operation end")) << dir.Read("screen.txt");
  }
}

TEST(KvtStartupCommandTest, AMalformedSettingsStringIsRefusedBeforeTheScreen) {
  for (const char* text : {"B115201", "C9", "B9600,,C8", "X", "b9600", "B9600;C8", "PX"}) {
    SCOPED_TRACE(text);
    TempDirectory dir;
    const Outcome out = RunKvt(dir, std::string("--headless --line loopback --settings ") +
                                        Quote(text) + " --screen-dump screen.txt --timeout 5");
    EXPECT_EQ(out.status, 2);
    EXPECT_EQ(
        Lines(out.stderr_text),
        std::vector<std::string>{std::string("kvt: --settings wants a settings string such as "
                                             "B115200,C8,S1,PN,XH, not '") +
                                 text + "' (try kvt --help)"});
    EXPECT_FALSE(dir.Exists("screen.txt"));
  }
}

// --settings on a pty device, over the settings file's own "*R": what the
// line asked the kernel for shows in the pty's attributes while kvt runs
// (the pty keeps speed, CSTOPB and PARODD).
TEST(KvtStartupCommandTest, SettingsReachTheLineAfterThoseOfTheSettingsFile) {
  const struct {
    const char* settings;
    speed_t speed;
    bool two_stop_bits;
    bool odd;
  } cases[] = {
      {.settings = "B19200,C7,S2,PYE", .speed = B19200, .two_stop_bits = true, .odd = false},
      {.settings = "B115200,C8,S1,PYO,XH", .speed = B115200, .two_stop_bits = false, .odd = true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    TempDirectory dir;
    dir.Write("KVTI", "*R\r\nB2400,C8,S1,PN,XN\r\n");
    host::testing::PtyPair pty = host::testing::PtyPair::Make();
    ASSERT_TRUE(pty.master.valid());
    Outcome out;
    std::thread kvt([&] {
      out = RunKvt(dir, "--headless --line " + Quote(pty.slave_path) + " --settings " +
                            Quote(c.settings) + " --timeout 2");
    });
    termios seen{};
    const bool reached = Eventually([&] {
      seen = pty.Attributes();
      return cfgetospeed(&seen) == c.speed;
    });
    kvt.join();
    EXPECT_TRUE(reached) << "speed " << cfgetospeed(&seen);
    EXPECT_EQ((seen.c_cflag & CSTOPB) != 0, c.two_stop_bits);
    EXPECT_EQ((seen.c_cflag & PARODD) != 0, c.odd);
    EXPECT_EQ(out.status, 124) << out.stderr_text;
  }
}

TEST(KvtStartupCommandTest, AnOpenFailureOnComTwoSaysTheSettingsFileChoseIt) {
  TempDirectory dir;
  dir.Write("KVTI", "*M\r\n2\r\n");
  const std::string missing = dir / "no-such-tty";
  const Outcome out =
      RunKvt(dir, "--headless --com1 loopback --com2 " + Quote(missing) + " --timeout 2");
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(Lines(out.stderr_text),
            std::vector<std::string>{"kvt: " + missing +
                                     " (COM2, chosen by KVTI *M): No such file or directory"});
}

// The time limit counts from the start of the run: keys on a pipe whose
// writer never closes it do not hold kvt past it.
TEST(KvtStartupCommandTest, TheTimeLimitCountsWhileTheKeysAreRead) {
  TempDirectory dir;
  int keys[2];
  ASSERT_EQ(pipe(keys), 0);
  fcntl(keys[1], F_SETFD, FD_CLOEXEC);  // the writer stays with the test
  ASSERT_EQ(write(keys[1], "abc", 3), 3);
  // Killed after a while should kvt not end by itself: status 137.
  const std::string command =
      "cd " + Quote(dir.path()) + " && timeout -s KILL 30 " + Quote(KVT_BINARY) +
      " --headless --line loopback --screen-dump screen.txt --keys /dev/fd/" +
      std::to_string(keys[0]) + " --timeout 0.5 2>stderr.txt";
  const int raw = std::system(command.c_str());
  close(keys[0]);
  close(keys[1]);
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 124) << dir.Read("stderr.txt");
  EXPECT_TRUE(dir.Exists("screen.txt"));
}

// In a real terminal: a refused start leaves the user's screen as it was,
// the one line under what was there, and the shell gets status 2.
TEST(KvtStartupCommandTest, ARefusedStartLeavesTheTerminalAlone) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  const struct {
    const char* arguments;
    const char* message;
  } cases[] = {
      {.arguments = "NOSUCH", .message = "kvt: program NOSUCH.PRG not found"},
      {.arguments = "--settings B9600,Q1",
       .message = "kvt: --settings wants a settings string such as B115200,C8,S1,PN,XH, not "
                  "'B9600,Q1' (try kvt --help)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    TempDirectory dir;
    TmuxPane pane("cd " + Quote(dir.path()) + " && printf 'before\\n' && " + Quote(KVT_BINARY) +
                      " --line loopback " + c.arguments + "; echo status=$?; sleep 60",
                  dir / "tmux.conf", 100, 25);
    ASSERT_TRUE(Eventually([&] { return pane.Line(2).starts_with("status="); }))
        << pane.Run("capture-pane -p");
    EXPECT_EQ(pane.Line(0), "before");
    EXPECT_EQ(pane.Line(1), c.message);
    EXPECT_EQ(pane.Line(2), "status=2");
    for (int row = 3; row < 25; ++row) EXPECT_EQ(pane.Line(row), "") << row;
  }
}

}  // namespace
}  // namespace kvt::test

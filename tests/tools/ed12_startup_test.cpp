// "ED12" read by the kvt binary at start-up, run headless in a directory
// with keys from a key file, on an exec: line whose command records every
// byte it reads: the lines F7 sends show what start-up stored, and a save
// with F6 is what the next start reads.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_directory.h"
#include "support/tmux_pane.h"

namespace kvt::testing {
namespace {

using test::Quote;
using test::TempDirectory;

// The peer takes raw bytes and says so before kvt's keys may send anything.
constexpr char kRecordingLine[] = "exec:stty raw -echo; printf ready; exec cat > sent.bin";

// Runs kvt in the directory with the keys, then ends it through the menu
// once the peer has had time to read what was sent; the keys wait for the
// peer first. The time limit only stops a kvt that hangs: a slow machine
// takes as long as it needs.
void RunKvt(const TempDirectory& dir, const std::string& keys) {
  dir.Write("keys", "<WAITFOR ready>" + keys + "<WAIT 500><F1>z1");
  const std::string command = "cd " + Quote(dir.path()) + " && " + Quote(KVT_BINARY) +
                              " --headless --line " + Quote(kRecordingLine) +
                              " --keys keys --screen-dump dump --timeout 60 </dev/null >/dev/null "
                              "2>stderr.txt";
  const int raw = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 0) << dir.Read("stderr.txt");  // ended normally, through the menu
}

std::string Lines(const std::vector<std::string>& lines, const std::string& end) {
  std::string out;
  for (const std::string& line : lines) out += line + end;
  return out;
}

std::string Repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

struct StartCase {
  const char* name;
  std::string ed12;  // the file kvt finds
  std::string sent;  // what F7 sends then: the twelve lines as start-up stored them
};

TEST(Ed12StartupTest, F7SendsTheLinesStartUpRead) {
  std::vector<std::string> fourteen;
  for (int i = 1; i <= 14; ++i) fourteen.push_back("line " + std::to_string(i));
  const std::vector<std::string> twelve(fourteen.begin(), fourteen.begin() + 12);
  const std::string lf_only = "first line\nsecond line\nthird line\nfourth line\nfifth line\n";
  const std::string joined = "first linesecond linethird linefourth linefifth line";
  const StartCase cases[] = {
      {.name = "LF-only line ends: one line cut at 58",
       .ed12 = lf_only,
       .sent = joined.substr(0, 58) + Repeated("\r", 12)},
      {.name = "14 lines: the first twelve",
       .ed12 = Lines(fourteen, "\r\n"),
       .sent = Lines(twelve, "\r")},
      {.name = "a 70-character line keeps 58",
       .ed12 = std::string(70, 'y') + "\r\nnext\r\n",
       .sent = std::string(58, 'y') + "\rnext\r" + Repeated("\r", 10)},
      {.name = "NUL and control bytes dropped, broken Shift-JIS kept",
       // 日 whole, a lead byte alone before CR, a lead byte before a
       // control byte, a trail byte alone.
       .ed12 = std::string("a\0b\x01"
                           "c\r\n\x93\xFA\x81\r\nx\x82\x07y\r\n\x40\xFA\r\n",
                           22),
       .sent = "abc\r\x93\xFA\x81\rx\x82y\r\x40\xFA\r" + Repeated("\r", 8)},
  };
  // The runs take real time: all at once.
  std::vector<std::unique_ptr<TempDirectory>> dirs;
  std::vector<std::thread> runs;
  for (const StartCase& c : cases) {
    dirs.push_back(std::make_unique<TempDirectory>());
    dirs.back()->Write("ED12", c.ed12);
    runs.emplace_back([dir = dirs.back().get()] { RunKvt(*dir, "<F9><F7>"); });
  }
  for (std::thread& run : runs) run.join();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(dirs[i]->Read("sent.bin"), cases[i].sent);
  }
}

TEST(Ed12StartupTest, LinesSavedWithF6AreReadByTheNextStart) {
  TempDirectory dir;
  // Line 1 edited, Down to line 2 and edited, Up back to the list, F6, ESC.
  RunKvt(dir, "<F9>hello<DOWN>wor\\^ld<UP><F6><ESC>");
  EXPECT_EQ(dir.Read("ED12"), "hello\r\nwor\\^ld\r\n" + Repeated("\r\n", 10));
  EXPECT_EQ(dir.Read("sent.bin"), "");
  RunKvt(dir, "<F9><F7>");
  EXPECT_EQ(dir.Read("sent.bin"), "hello\rwor\x1Bld\r" + Repeated("\r", 10));
}

}  // namespace
}  // namespace kvt::testing

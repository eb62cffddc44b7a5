// The main menu of the kvt binary run headless: keys from a key file, all
// typed ahead, the screen dumped when kvt ends.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_directory.h"

namespace kvt {
namespace {

struct HeadlessRun {
  int status = -1;
  std::vector<std::string> rows;
};

// Makes one shell word of any string: the text goes inside single quotes, and a quote in it closes
// them, adds an escaped quote and opens them again. a'b becomes 'a'\''b'.
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

HeadlessRun RunKvt(const test::TempDirectory& dir, const std::string& keys) {
  dir.Write("keys", keys);
  // The cd comes first because keys and dump are relative names, to be found in the test's own
  // directory.
  const std::string command = "cd " + Quote(dir.path()) + " && " + Quote(KVT_BINARY) +
                              " --headless --line loopback --keys keys --screen-dump dump"
                              " --timeout 3 </dev/null >/dev/null 2>&1";
  HeadlessRun run;
  const int raw = std::system(command.c_str());
  // Only a normal exit has a code to take; anything else leaves -1, which no test expects.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::istringstream dump(dir.Read("dump"));
  for (std::string row; std::getline(dump, row);) run.rows.push_back(row);
  // Pads a short or empty dump to 25 rows, so that rows[2] is an empty string and not a read past
  // the end.
  run.rows.resize(25);
  return run;
}

TEST(MainMenuHeadlessTest, QuitFromTheMenuEndsKvtWithTheBanner) {
  test::TempDirectory dir;
  const HeadlessRun run = RunKvt(dir, "abc<F1>z1");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.rows[0], " KVT900ZX Ver.R1.02b (2001/04/01)  END");
  EXPECT_EQ(run.rows[1], "");
}

TEST(MainMenuHeadlessTest, NoToTheQuitQuestionGoesBackToTheTerminal) {
  test::TempDirectory dir;
  const HeadlessRun run = RunKvt(dir, "abc<F1>z2xyz");
  EXPECT_EQ(run.status, 124);  // still running at the time limit
  EXPECT_EQ(run.rows[0], "KVT900ZX Communication Terminal Version R1.02b (2001/04/01)");
  EXPECT_EQ(run.rows[2], "abcxyz");
}

}  // namespace
}  // namespace kvt

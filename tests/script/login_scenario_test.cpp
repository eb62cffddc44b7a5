// The login example against a device on an exec: line, kvt headless as a
// user runs it: the device asks for a login name and a password and then
// answers a command at its shell prompt; the password is typed through the
// key file when the program asks for it. The program finds a login prompt
// that came before its wait began, and goes on cleanly when none comes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/kvt_run.h"
#include "support/temp_directory.h"

namespace kvt::test {
namespace {

std::string SourceFile(const std::string& relative) {
  std::ifstream in(std::filesystem::path(KVT_SOURCE_DIR) / relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The screen kvt left, as its rows.
struct Screen {
  std::vector<std::string> rows;
  std::string text;

  // The index of the first row that is exactly the text; -1 when none is.
  int Find(const std::string& row) const {
    const auto at = std::find(rows.begin(), rows.end(), row);
    return at == rows.end() ? -1 : static_cast<int>(at - rows.begin());
  }
  bool Shows(const std::string& part) const { return text.find(part) != std::string::npos; }
};

// Runs the example with the device silent for the given seconds (or
// "silent") before its login prompt, and the keys a user types.
struct LoginRun {
  explicit LoginRun(const std::string& device_delay) {
    dir.Write("LOGIN.PRG", SourceFile("examples/LOGIN.PRG"));
    dir.Write("device.sh", SourceFile("tests/script/login_device.sh"));
    // The password goes in when the program asks for it, not before: keys
    // typed earlier would go to the line.
    dir.Write("keys.txt", "<WAITFOR Password for alice at the device:>tiger7<CR>");
    // The run ends at the time-out, well after the program's limits.
    outcome = RunKvt(dir, "--headless --line " + Quote("exec:sh device.sh " + device_delay) +
                              " --keys keys.txt --screen-dump screen.txt --timeout 12 LOGIN");
    screen.text = dir.Read("screen.txt");
    screen.rows = Lines(screen.text);
  }
  std::string Report() const { return outcome.stderr_text + "\nscreen:\n" + screen.text; }

  TempDirectory dir;
  Outcome outcome;
  Screen screen;
};

// After the marker the answer of the device: its echo of the command, the
// answer and the next prompt, then the end of the program.
void ExpectTheAnswerShown(const LoginRun& run) {
  const Screen& s = run.screen;
  const int at = s.Find("--- the device answered:");
  ASSERT_GE(at, 0) << run.Report();
  ASSERT_LT(at + 4, static_cast<int>(s.rows.size())) << run.Report();
  EXPECT_EQ(s.rows[at + 1], "uptime");
  EXPECT_EQ(s.rows[at + 2], " 12:34:56 up 42 days, load average: 0.42");
  EXPECT_EQ(s.rows[at + 3], "alice@dev:~$");
  EXPECT_EQ(s.rows[at + 4], "Program operation end");
  EXPECT_EQ(run.dir.Read("device.txt"), "name=alice password=tiger7\ncommand=uptime\n");
  EXPECT_FALSE(s.Shows("no login prompt")) << run.Report();
}

TEST(LoginScenarioTest, LogsInRunsACommandAndShowsItsAnswer) {
  // The prompt comes while the program already waits for it.
  const LoginRun run("3");
  EXPECT_EQ(run.outcome.status, 124) << run.Report();
  ExpectTheAnswerShown(run);
  EXPECT_GE(run.screen.Find("Device 7 console"), 0) << run.Report();
}

TEST(LoginScenarioTest, FindsALoginPromptShownBeforeItsWaitBegan) {
  // The device shows its prompt as the line opens, while the program lets
  // the line settle.
  const LoginRun run("0");
  EXPECT_EQ(run.outcome.status, 124) << run.Report();
  ExpectTheAnswerShown(run);
}

TEST(LoginScenarioTest, WithoutALoginPromptTheWaitRunsOutAndTheProgramGoesOn) {
  const LoginRun run("silent");
  EXPECT_EQ(run.outcome.status, 124) << run.Report();
  const Screen& s = run.screen;
  const int at = s.Find("no login prompt from the device");
  ASSERT_GE(at, 0) << run.Report();
  ASSERT_LT(at + 1, static_cast<int>(s.rows.size()));
  EXPECT_EQ(s.rows[at + 1], "Program operation end");
  EXPECT_FALSE(s.Shows("Password for alice")) << "the line after the wait was skipped";
  EXPECT_FALSE(run.dir.Exists("device.txt"));
}

}  // namespace
}  // namespace kvt::test

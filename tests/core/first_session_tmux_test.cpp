// A newcomer's first session with the kvt binary in a real terminal: a shell
// over an exec: line in tmux panes of the sizes users' terminals open at.
// The shell echoes, reads Enter as a line end and shows Shift-JIS text; when
// it exits kvt says the line closed, keys beep, and the menu still ends kvt
// with the user's terminal given back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/temp_directory.h"
#include "support/tmux_pane.h"

namespace kvt {
namespace {

using test::Eventually;
using test::Quote;
using test::TmuxPane;

const std::string kKvt = KVT_BINARY;
const std::string kShell = "exec:bash --norc --noprofile -i";

struct PaneSize {
  int columns;
  int rows;
};

class FirstSessionTmuxTest : public ::testing::TestWithParam<PaneSize> {
 protected:
  void SetUp() override {
    if (!test::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    if (test::RunCommand("command -v bash").empty()) GTEST_SKIP() << "bash is not installed";
    const std::string d = Quote(dir.path());
    pane = std::make_unique<TmuxPane>(
        // The settings land whole under their name, so the test never reads
        // half of them.
        "cd " + d + " && PS1='$ ' " + Quote(kKvt) + " --line " + Quote(kShell) + "; echo $? > " +
            d + "/status; stty -a > " + d + "/stty.part; mv " + d + "/stty.part " + d +
            "/stty; sleep 60",
        dir / "tmux.conf", GetParam().columns, GetParam().rows, /*alternate_screen=*/true);
  }

  std::string Dump() const {
    std::string out;
    for (const std::string& line : pane->Lines()) out += line + "\n";
    return out;
  }
  // The row of the pane whose text starts with the given text; -1 if none.
  int RowStarting(const std::string& text) const {
    const std::vector<std::string> lines = pane->Lines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].starts_with(text)) return static_cast<int>(i);
    }
    return -1;
  }
  bool Shows(const std::string& text) const { return Dump().find(text) != std::string::npos; }

  test::TempDirectory dir;
  std::unique_ptr<TmuxPane> pane;
};

TEST_P(FirstSessionTmuxTest, AShellWorksAndItsEndIsToldThenTheMenuEndsKvt) {
  ASSERT_TRUE(Eventually([&] { return RowStarting("$") >= 0; })) << Dump();
  if (GetParam().rows >= 26) {
    // kvt's own status line under the screen names the line and the way in.
    EXPECT_TRUE(Eventually([&] {
      const std::string status = pane->Line(25);
      return status.find(kShell) != std::string::npos &&
             status.find("F1 menu") != std::string::npos;
    })) << Dump();
  }

  pane->Text("echo hello");
  pane->Keys("Enter");
  ASSERT_TRUE(Eventually([&] {
    const int row = RowStarting("$ echo hello");
    return row >= 0 && pane->Line(row + 1) == "hello";
  })) << Dump();

  pane->Text("printf '\\223\\372\\226\\173\\n'");
  pane->Keys("Enter");
  EXPECT_TRUE(Eventually([&] { return RowStarting("日本") >= 0; })) << Dump();

  pane->Text("exit");
  pane->Keys("Enter");
  ASSERT_TRUE(Eventually([&] { return Shows("line closed: " + kShell); })) << Dump();

  // A key meant for the line that is gone rings the bell.
  pane->Text("x");
  EXPECT_TRUE(Eventually([&] { return pane->Bell(); })) << Dump();

  pane->Keys("F1");
  ASSERT_TRUE(Eventually([&] { return Shows("main menu"); })) << Dump();
  pane->Keys("z");
  ASSERT_TRUE(Eventually([&] { return Shows(" KVT900ZX end?"); })) << Dump();
  pane->Keys("1");
  ASSERT_TRUE(Eventually([&] { return dir.Exists("stty"); })) << Dump();
  EXPECT_EQ(dir.Read("status"), "0\n");
  const std::string stty = dir.Read("stty");
  EXPECT_NE(stty.find(" icanon"), std::string::npos) << stty;
  EXPECT_EQ(stty.find("-icanon"), std::string::npos) << stty;
  EXPECT_NE(stty.find(" echo "), std::string::npos) << stty;
}

INSTANTIATE_TEST_SUITE_P(Sizes, FirstSessionTmuxTest,
                         ::testing::Values(PaneSize{.columns = 80, .rows = 24},
                                           PaneSize{.columns = 80, .rows = 25},
                                           PaneSize{.columns = 100, .rows = 30}),
                         [](const ::testing::TestParamInfo<PaneSize>& info) {
                           return std::to_string(info.param.columns) + "x" +
                                  std::to_string(info.param.rows);
                         });

}  // namespace
}  // namespace kvt

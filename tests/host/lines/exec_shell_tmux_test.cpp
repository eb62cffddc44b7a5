// A shell on exec: in a real terminal: kvt under tmux with an interactive
// bash on its line. What the user types is echoed, Enter ends the line,
// output rows start at the left margin, and Shift-JIS from the shell shows
// as Japanese.
#include <gtest/gtest.h>

#include <algorithm>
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

bool AnyLine(const TmuxPane& pane, const std::string& text) {
  const std::vector<std::string> lines = pane.Lines();
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

TEST(ExecShellTmux, AShellOnExecEchoesAndAnswersLineByLine) {
  if (!test::HaveTmux()) GTEST_SKIP() << "no tmux";
  test::TempDirectory dir;
  const std::string d = Quote(dir.path());
  TmuxPane pane("cd " + d + " && PS1='sh> ' " + Quote(KVT_BINARY) +
                    " --line 'exec:bash --norc --noprofile -i'; sleep 60",
                dir / "tmux.conf", 80, 25);
  auto dump = [&] {
    std::string out;
    for (const std::string& line : pane.Lines()) out += line + "\n";
    return out;
  };
  ASSERT_TRUE(Eventually([&] { return AnyLine(pane, "sh>"); })) << dump();

  pane.Text("echo hello");
  pane.Keys("Enter");
  // The typed line is echoed by the shell's terminal, and the answer starts
  // on the next row at the margin.
  ASSERT_TRUE(Eventually([&] { return AnyLine(pane, "sh> echo hello") && AnyLine(pane, "hello"); }))
      << dump();

  pane.Text("printf '\\223\\372\\226\\173\\n'");
  pane.Keys("Enter");
  EXPECT_TRUE(Eventually([&] { return AnyLine(pane, "日本"); })) << dump();

  pane.Text("stty size; echo $TERM");
  pane.Keys("Enter");
  EXPECT_TRUE(Eventually([&] { return AnyLine(pane, "24 80") && AnyLine(pane, "pcansi"); }))
      << dump();
}

}  // namespace
}  // namespace kvt

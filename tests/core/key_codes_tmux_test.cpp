// The key codes of the kvt binary in a real terminal: every cursor and
// editing key typed in tmux, with the bytes a peer on the line reads for
// it, in the system's codes and in a Linux terminal's; and a shell on the
// line that edits and recalls its history with the arrows under vt codes.
#include <gtest/gtest.h>

#include <cstdio>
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

std::string Hex(const std::string& bytes) {
  std::string out;
  char buffer[4];
  for (unsigned char b : bytes) {
    std::snprintf(buffer, sizeof buffer, "%02x ", b);
    out += buffer;
  }
  return out;
}

// A byte none of the keys sends: typed after each key, so the peer's bytes
// split into one piece per key.
constexpr char kSeparator = '.';

std::vector<std::string> Pieces(const std::string& bytes) {
  std::vector<std::string> pieces;
  std::string piece;
  for (char c : bytes) {
    if (c == kSeparator) {
      pieces.push_back(piece);
      piece.clear();
    } else {
      piece += c;
    }
  }
  return pieces;
}

struct TypedKey {
  const char* tmux_name;
  std::string dos;
  std::string vt;
};

const TypedKey kKeys[] = {
    {.tmux_name = "Up", .dos = "\x0B", .vt = "\x1b[A"},
    {.tmux_name = "Down", .dos = "\x0A", .vt = "\x1b[B"},
    {.tmux_name = "Right", .dos = "\x0C", .vt = "\x1b[C"},
    {.tmux_name = "Left", .dos = "\x02", .vt = "\x1b[D"},
    {.tmux_name = "Home", .dos = "\x1A", .vt = "\x1b[H"},
    {.tmux_name = "End", .dos = "O", .vt = "\x1b[F"},
    {.tmux_name = "IC", .dos = "R", .vt = "\x1b[2~"},
    {.tmux_name = "DC",
     .dos = "\x1D"
            "D",
     .vt = "\x1b[3~"},
    {.tmux_name = "BTab", .dos = "\x0F", .vt = "\x1b[Z"},
    {.tmux_name = "M-x", .dos = "-", .vt = "\x1bx"},
    {.tmux_name = "M-a",
     .dos = "\x1E",
     .vt = "\x1b"
           "a"},
};

class KeyCodesTmuxTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (!test::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  }
  bool Vt() const { return std::string(GetParam()) == "vt"; }

  test::TempDirectory dir;
};

TEST_P(KeyCodesTmuxTest, EachKeyReachesThePeerAsTheCodesSay) {
  // cat writes what it reads at once; the raw line hands it every byte.
  const std::string line = "pipe:cat > " + Quote(dir / "keys.bin");
  // 26 rows: kvt's status line shows once it runs with the terminal raw.
  TmuxPane pane("cd " + Quote(dir.path()) + " && " + Quote(kKvt) + " --key-codes " + GetParam() +
                    " --line " + Quote(line) + "; sleep 60",
                dir / "tmux.conf", 80, 26);
  ASSERT_TRUE(Eventually([&] { return pane.Line(25).find("F1 menu") != std::string::npos; }))
      << pane.Dump();
  ASSERT_TRUE(Eventually([&] { return dir.Exists("keys.bin"); }));

  for (const TypedKey& key : kKeys) {
    pane.Keys(key.tmux_name);
    pane.Text(std::string(1, kSeparator));
  }
  const std::size_t count = std::size(kKeys);
  ASSERT_TRUE(Eventually([&] { return Pieces(dir.Read("keys.bin")).size() == count; }))
      << Hex(dir.Read("keys.bin"));
  const std::vector<std::string> pieces = Pieces(dir.Read("keys.bin"));
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& expected = Vt() ? kKeys[i].vt : kKeys[i].dos;
    EXPECT_EQ(Hex(pieces[i]), Hex(expected)) << kKeys[i].tmux_name;
  }
}

INSTANTIATE_TEST_SUITE_P(Codes, KeyCodesTmuxTest, ::testing::Values("dos", "vt"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

TEST(KeyCodesShellTmuxTest, ABashLineIsEditedAndRecalledWithTheArrows) {
  if (!test::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  if (test::RunCommand("command -v bash").empty()) GTEST_SKIP() << "bash is not installed";
  test::TempDirectory dir;
  // The history is the test's own, not the user's.
  TmuxPane pane("cd " + Quote(dir.path()) + " && HISTFILE=" + Quote(dir / "history") +
                    " PS1='$ ' " + Quote(kKvt) +
                    " --key-codes vt --line 'exec:bash --norc --noprofile -i'; sleep 60",
                dir / "tmux.conf");
  auto rows_equal = [&](const std::string& text) {
    int n = 0;
    for (const std::string& row : pane.Lines()) n += row == text ? 1 : 0;
    return n;
  };
  ASSERT_TRUE(Eventually([&] { return rows_equal("$") == 1; })) << pane.Dump();

  pane.Text("echo abcdef");
  pane.Keys("Left Left Left");
  pane.Text("XY");
  pane.Keys("Enter");
  ASSERT_TRUE(Eventually([&] { return rows_equal("abcXYdef") == 1; })) << pane.Dump();
  EXPECT_EQ(rows_equal("$ echo abcXYdef"), 1) << pane.Dump();

  // Up brings the line back at the new prompt; Enter runs it again.
  pane.Keys("Up");
  ASSERT_TRUE(Eventually([&] { return rows_equal("$ echo abcXYdef") == 2; })) << pane.Dump();
  pane.Keys("Enter");
  EXPECT_TRUE(Eventually([&] { return rows_equal("abcXYdef") == 2; })) << pane.Dump();
}

}  // namespace
}  // namespace kvt

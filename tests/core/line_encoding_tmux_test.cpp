// kvt in a real terminal with peers that speak UTF-8 and EUC-JP: what they
// print shows as itself in tmux, every character in its own columns, and
// the text after a wide character and an erase after one land where they
// should; and what the user types that Shift-JIS lacks reaches a UTF-8
// peer as its UTF-8 bytes.
#include <gtest/gtest.h>

#include <fstream>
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

std::string TextAt(const std::vector<test::PaneCell>& cells, std::size_t column,
                   std::size_t length) {
  std::string s;
  for (std::size_t c = column; c < column + length && c < cells.size(); ++c) s += cells[c].text;
  return s;
}

struct Placed {
  std::size_t column;
  const char* text;  // what tmux shows from that column, blanks included
};

TEST(LineEncodingTmuxTest, PeersInEachEncodingShowTheirTextInItsColumns) {
  if (!test::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  struct Peer {
    const char* encoding;
    std::string output;  // what the peer prints, line by line
    std::vector<std::string> rows;
    std::vector<Placed> first_row;
  };
  const Peer peers[] = {
      {.encoding = "utf-8",
       .output = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xC3\xA9 \xC3\xBC \xE2\x9C\x93 "
                 "\xE2\x94\x80 \xF0\x9F\x98\x80 end\n"
                 // An erase to the end of the line right after an emoji.
                 "\xF0\x9F\x98\x80tail\x1b[4D\x1b[K|\n",
       .rows = {"日本語 é ü ✓ ─  😀 end", "😀|"},
       .first_row = {{.column = 0, .text = "日本語"},
                     {.column = 7, .text = "é"},
                     {.column = 9, .text = "ü"},
                     {.column = 11, .text = "✓"},
                     {.column = 13, .text = "─"},
                     {.column = 16, .text = "😀"},
                     {.column = 19, .text = "end"}}},
      {.encoding = "euc-jp",
       .output = "\xC6\xFC\xCB\xDC\xB8\xEC \x8E\xB6\x8E\xC0\x8E\xB6\x8E\xC5 end\n"
                 "\xC6\xFC|\n",
       .rows = {"日本語 ｶﾀｶﾅ end", "日|"},
       .first_row = {{.column = 0, .text = "日本語"},
                     {.column = 7, .text = "ｶﾀｶﾅ"},
                     {.column = 12, .text = "end"}}},
  };
  for (const Peer& peer : peers) {
    SCOPED_TRACE(peer.encoding);
    test::TempDirectory dir;
    std::ofstream(dir / "peer.txt", std::ios::binary) << peer.output;
    const std::string command = "exec:cat peer.txt; sleep 60";
    TmuxPane pane("cd " + Quote(dir.path()) + " && " + Quote(kKvt) + " --encoding " +
                      peer.encoding + " --line " + Quote(command),
                  dir / "tmux.conf", 80, 25, /*alternate_screen=*/true);
    const std::string end = peer.rows.back();
    ASSERT_TRUE(Eventually([&] {
      const std::vector<std::string> lines = pane.Lines();
      for (const std::string& line : lines) {
        if (line == end) return true;
      }
      return false;
    })) << pane.Dump();
    const std::vector<std::string> lines = pane.Lines();
    std::size_t first = 0;
    while (first < lines.size() && lines[first] != peer.rows[0]) ++first;
    ASSERT_LT(first + peer.rows.size(), lines.size() + 1) << pane.Dump();
    for (std::size_t r = 0; r < peer.rows.size(); ++r) {
      EXPECT_EQ(lines[first + r], peer.rows[r]) << pane.Dump();
    }
    const std::vector<std::vector<test::PaneCell>> cells = pane.Cells();
    ASSERT_LT(first, cells.size());
    for (const Placed& p : peer.first_row) {
      const std::size_t length = test::PaneColumns(p.text).size();
      EXPECT_EQ(TextAt(cells[first], p.column, length), p.text) << p.column;
    }
  }
}

TEST(LineEncodingTmuxTest, CharactersShiftJisLacksReachAUtf8PeerAsTyped) {
  if (!test::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  test::TempDirectory dir;
  // cat writes what it reads at once; the raw line hands it every byte.
  const std::string line = "pipe:cat > " + Quote(dir / "typed.bin");
  // 26 rows: kvt's status line shows once it runs with the terminal raw.
  TmuxPane pane("cd " + Quote(dir.path()) + " && " + Quote(kKvt) + " --encoding utf-8 --line " +
                    Quote(line) + "; sleep 60",
                dir / "tmux.conf", 80, 26);
  ASSERT_TRUE(Eventually([&] { return pane.Line(25).find("F1 menu") != std::string::npos; }))
      << pane.Dump();
  ASSERT_TRUE(Eventually([&] { return dir.Exists("typed.bin"); }));
  // A Japanese character and plain text around them go out as before.
  pane.Text("a\xC3\xA9\xE2\x9C\x93\xE6\x97\xA5z");
  const std::string expected = "a\xC3\xA9\xE2\x9C\x93\xE6\x97\xA5z";
  ASSERT_TRUE(Eventually([&] { return dir.Read("typed.bin").size() >= expected.size(); }))
      << dir.Read("typed.bin") << pane.Dump();
  EXPECT_EQ(dir.Read("typed.bin"), expected);
}

}  // namespace
}  // namespace kvt

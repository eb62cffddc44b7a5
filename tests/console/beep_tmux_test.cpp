// A peer that rings the bell in a real terminal: two hundred BEL bytes and
// then text. The text is on the screen at once (a BEL does not hold the
// terminal loop for its tone) and the user's terminal hears the bell.
#include <gtest/gtest.h>

#include <string>

#include "support/temp_directory.h"
#include "support/tmux_pane.h"

namespace kvt::test {
namespace {

TEST(BeepTmuxTest, BellsFromThePeerHoldBackNoText) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TempDirectory dir;
  // Before, each BEL waited out its tone: 200 of them, some 22 seconds.
  dir.Write("peer.sh",
            "i=0; while [ $i -lt 200 ]; do printf '\\007'; i=$((i+1)); done\n"
            "printf 'after the bells\\r\\n'\n"
            "sleep 60\n");
  TmuxPane pane("cd " + Quote(dir.path()) + " && " + Quote(KVT_BINARY) +
                    " --line 'exec:sh peer.sh'; sleep 60",
                dir / "tmux.conf");
  ASSERT_TRUE(Eventually([&] { return pane.Line(2) == "after the bells"; }))
      << pane.Run("capture-pane -p");
  EXPECT_TRUE(pane.Bell());
}

}  // namespace
}  // namespace kvt::test

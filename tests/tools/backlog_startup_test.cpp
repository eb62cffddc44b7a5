// The backlog kept in "zxbklog" with "*L": loaded at start-up and saved at
// shutdown, each with "Please wait for a while" on the screen while the
// file is read or written; files that are missing, short or foreign, and a
// save that fails, leave start-up and shutdown going as they go.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "console/console_fixture.h"
#include "core/startup.h"
#include "host/absent_parts.h"
#include "host/uart/line_ports.h"
#include "platform/file_slots.h"
#include "session/shutdown.h"
#include "support/notice_board.h"
#include "support/temp_directory.h"
#include "support/unique_files.h"
#include "support/working_directory.h"
#include "tools/backlog_lines.h"
#include "tools/observed_dos.h"

namespace kvt::testing {
namespace {

constexpr const char* kWaiting = "Please wait for a while";

// Start-up and shutdown with real files in a fresh working directory, on a
// fake clock, COM1 on a loopback line; DOS is looked on, so a test sees the
// screen at the moment the backlog file is created.
struct KeptBacklogRig {
  test::TempDirectory dir;
  WorkingDirectory cwd{dir.path()};
  host::FakeClock clock;
  host::Machine machine{clock};
  host::VideoMemory video;
  FakeKeyboard keyboard{clock};
  host::PosixDos posix{machine, {}, {}};
  ObservedDos dos{posix};
  host::LinePorts ports{machine, "loopback", "loopback", host::UartModel::k16550A};
  NoticeBoard notices;
  host::ShiftJisCharset charset;
  std::optional<System> sys;

  bool Start() {
    sys.emplace(Host{.clock = clock,
                     .machine = machine,
                     .dos = dos,
                     .video = video,
                     .keyboard = keyboard,
                     .status = notices,
                     .charset = charset,
                     .port_opener = ports});
    return Startup(*sys);
  }
  std::string Row(int row) const {
    std::string text;
    for (int c = 0; c < host::VideoMemory::kColumns; ++c) {
      const std::uint8_t ch = video.At(row, c).ch;
      text.push_back(ch == 0 ? ' ' : static_cast<char>(ch));
    }
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  bool NoErrorFlag() const {
    const auto& f = sys->platform.file_error_flags;
    return std::all_of(f.begin(), f.end(), [](std::uint8_t flag) { return flag == 0; });
  }
};

TEST(BacklogStartupTest, TheKeptFileIsLoadedUnderTheWaitingMessage) {
  KeptBacklogRig rig;
  rig.dir.Write("KVTI", "*L\r\n");
  rig.dir.Write("zxbklog", "first\r\nsecond\r\n\r\n");
  ASSERT_TRUE(rig.Start());
  EXPECT_EQ(HeldLines(rig.sys->backlog), (std::vector<std::string>{"first", "second", "", ""}));
  // The write delay is printed over the start of the message.
  EXPECT_EQ(rig.Row(1), "00015e wait for a while");
  EXPECT_EQ(SlotHandle(*rig.sys, kSlotBacklog), 0);
  EXPECT_TRUE(rig.NoErrorFlag());
}

TEST(BacklogStartupTest, WithoutTheKeyTheFileIsNeitherReadNorWritten) {
  KeptBacklogRig rig;
  rig.dir.Write("zxbklog", "old\r\n");
  ASSERT_TRUE(rig.Start());
  EXPECT_EQ(HeldLines(rig.sys->backlog), std::vector<std::string>{""});
  EXPECT_EQ(rig.Row(1), "00015");
  StoreBytes(*rig.sys, "new\r\n");
  Shutdown(*rig.sys);
  EXPECT_EQ(rig.dir.Read("zxbklog"), "old\r\n");
}

struct StartCase {
  const char* name;
  std::optional<std::string> file;  // none: no zxbklog
  bool directory = false;           // zxbklog is a directory
  std::vector<std::string> lines;
};

TEST(BacklogStartupTest, AMissingShortOrForeignFileLeavesNoErrorBehind) {
  std::string random_bytes(5000, '\0');
  std::mt19937 random(20010401);
  for (char& c : random_bytes) c = static_cast<char>(random() % 256);
  const StartCase cases[] = {
      {.name = "missing", .file = std::nullopt, .lines = {""}},
      {.name = "a directory", .file = std::nullopt, .directory = true, .lines = {""}},
      {.name = "empty", .file = "", .lines = {""}},
      {.name = "short", .file = "ab", .lines = {"ab"}},
      {.name = "a picture's header", .file = "\x89PNG\r\n\x1a\n\0\0", .lines = {"\x89PNG", ""}},
      {.name = "settings text", .file = "*R\r\nB2400\r\n", .lines = {"*R", "B2400", ""}},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.name);
    KeptBacklogRig rig;
    rig.dir.Write("KVTI", "*L\r\n");
    if (c.file) rig.dir.Write("zxbklog", *c.file);
    if (c.directory) rig.dir.MakeDirectory("zxbklog");
    ASSERT_TRUE(rig.Start());
    EXPECT_EQ(HeldLines(rig.sys->backlog), c.lines);
    EXPECT_TRUE(rig.NoErrorFlag());
    EXPECT_EQ(SlotHandle(*rig.sys, kSlotBacklog), 0);
  }
  KeptBacklogRig rig;
  rig.dir.Write("KVTI", "*L\r\n");
  rig.dir.Write("zxbklog", random_bytes);
  ASSERT_TRUE(rig.Start());
  const std::string loaded = random_bytes.substr(0, random_bytes.find('\x1a'));
  ConsoleBench direct;
  StoreBytes(direct.sys, loaded);
  EXPECT_EQ(HeldLines(rig.sys->backlog), HeldLines(direct.sys.backlog));
  EXPECT_TRUE(rig.NoErrorFlag());
}

TEST(BacklogShutdownTest, TheBacklogIsSavedUnderTheWaitingMessage) {
  KeptBacklogRig rig;
  rig.dir.Write("KVTI", "*L\r\n");
  ASSERT_TRUE(rig.Start());
  StoreBytes(*rig.sys, "AB\r\nX");
  std::string row_at_create;
  // The new file is made beside the old one, in the current directory.
  rig.dos.on_create_unique = [&](const std::string& directory) {
    if (directory.empty()) row_at_create = rig.Row(0);
  };
  Shutdown(*rig.sys);
  EXPECT_EQ(row_at_create, kWaiting);
  EXPECT_EQ(rig.dir.Read("zxbklog"), "AB\r\nX\r\n");
  EXPECT_EQ(rig.sys->core.EndMessage(), "");
  EXPECT_EQ(rig.Row(0), " KVT900ZX Ver.R1.02b (2001/04/01)  END");
  EXPECT_TRUE(rig.sys->core.shutdown_done);
}

// The disk fills while the backlog is written at the end: the old file is
// kept as it was, the notice says why, the end keeps the words for the
// user's terminal, and the end goes on.
TEST(BacklogShutdownTest, AFullDiskKeepsTheOldFileAndTheEndTellsWhy) {
  KeptBacklogRig rig;
  rig.dir.Write("KVTI", "*L\r\n");
  const std::string old = "kept from before\r\nand more\r\n";
  rig.dir.Write("zxbklog", old);
  ASSERT_TRUE(rig.Start());
  const NoticeBoard& notices = rig.notices;
  StoreBytes(*rig.sys, "the session's own lines\r\n");
  rig.dos.disk_room = 20;
  Shutdown(*rig.sys);
  EXPECT_EQ(rig.dir.Read("zxbklog"), old);
  EXPECT_EQ(test::UniqueFilesIn(rig.dir.path()), std::vector<std::string>{});
  EXPECT_EQ(notices.notice, "zxbklog not saved: No space left on device");
  EXPECT_EQ(rig.sys->core.EndMessage(), "zxbklog not saved: No space left on device");
  EXPECT_EQ(rig.Row(0), " KVT900ZX Ver.R1.02b (2001/04/01)  END");
  EXPECT_EQ(rig.machine.In(0x3FC), 0) << "the port is given back";
  EXPECT_TRUE(rig.sys->core.shutdown_done);
}

TEST(BacklogShutdownTest, ASaveThatFailsLeavesTheFlagAndShutdownGoesOn) {
  KeptBacklogRig rig;
  rig.dir.Write("KVTI", "*L\r\n");
  ASSERT_TRUE(rig.Start());
  rig.dir.MakeDirectory("zxbklog");
  StoreBytes(*rig.sys, "lost\r\n");
  Shutdown(*rig.sys);
  EXPECT_FALSE(rig.NoErrorFlag());
  EXPECT_EQ(rig.Row(0), " KVT900ZX Ver.R1.02b (2001/04/01)  END");
  EXPECT_EQ(rig.machine.In(0x3FC), 0) << "the port is given back";
  EXPECT_TRUE(rig.sys->core.shutdown_done);
}

}  // namespace
}  // namespace kvt::testing

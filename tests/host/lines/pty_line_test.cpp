#include "host/lines/pty_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <string>

#include "host/lines/line_test_support.h"
#include "host/lines/termios_format.h"
#include "support/temp_directory.h"

namespace kvt::host {
namespace {

UniqueFd OpenSlave(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  termios attributes{};
  if (fd.valid() && tcgetattr(fd.get(), &attributes) == 0) {
    MakeRaw(attributes);
    tcsetattr(fd.get(), TCSANOW, &attributes);
  }
  return fd;
}

// Whether the idle wait would wake: the reader's signal or the descriptor
// that Read may read itself.
bool Readable(const Line& line) {
  pollfd fds[2] = {{line.ReadWaitFd(), POLLIN, 0}, {line.InputFd(), POLLIN, 0}};
  return poll(fds, 2, 0) > 0;
}

TEST(PtyLine, AProgramOnTheSlaveTalksToTheLine) {
  OpenResult result = PtyLine::Open();
  ASSERT_TRUE(result.line) << result.error;
  auto& line = static_cast<PtyLine&>(*result.line);
  EXPECT_FALSE(line.HasWire());
  EXPECT_EQ(line.Name(), "pty");
  ASSERT_EQ(line.slave_path().rfind("/dev/pts/", 0), 0u) << line.slave_path();

  UniqueFd peer = OpenSlave(line.slave_path());
  ASSERT_TRUE(peer.valid());
  testing::Flow line_flow({'A', 'T', 'Z', '\r'}, 3);
  testing::Flow peer_flow({'O', 'K', '\n'}, 4);
  ASSERT_FALSE(testing::Pump(line, line_flow, peer.get(), &peer_flow).stuck);
  EXPECT_EQ(peer_flow.in, line_flow.out);
  EXPECT_EQ(line_flow.in, peer_flow.out);
}

// Waits (a bounded while) for the line's signal to bring PeerAbsent to
// the wanted value, reading as the system does on each wake.
bool AbsenceBecomes(PtyLine& line, bool absent) {
  for (int i = 0; i < 200 && line.PeerAbsent() != absent; ++i) {
    pollfd fd{line.ReadWaitFd(), POLLIN, 0};
    poll(&fd, 1, 100);
    std::uint8_t buffer[8];
    line.Read(buffer);
  }
  // A look that follows the change quiets the signal. The reader raises it
  // after it published the change, so its raise may come after the first
  // such look; a later look quiets that one.
  for (int look = 0; look < 100; ++look) {
    std::uint8_t buffer[8];
    line.Read(buffer);
    pollfd fd{line.ReadWaitFd(), POLLIN, 0};
    if (poll(&fd, 1, 10) == 0) break;
  }
  return line.PeerAbsent() == absent;
}

TEST(PtyLine, StaysOpenAndQuietWhileProgramsComeAndGo) {
  OpenResult result = PtyLine::Open();
  ASSERT_TRUE(result.line) << result.error;
  auto& line = static_cast<PtyLine&>(*result.line);
  EXPECT_EQ(line.Detail(), line.slave_path());
  // Nobody on the slave yet: the far side is absent, and once that is
  // seen nothing wakes the wait.
  ASSERT_TRUE(AbsenceBecomes(line, true));
  EXPECT_FALSE(Readable(line));

  for (std::uint8_t round : {1, 2}) {
    // Sent while nobody is there: it waits for the next program.
    const std::uint8_t waiting[] = {static_cast<std::uint8_t>(0x40 + round)};
    ASSERT_EQ(line.Write(waiting), 1u);
    UniqueFd peer = OpenSlave(line.slave_path());
    ASSERT_TRUE(peer.valid());
    ASSERT_TRUE(AbsenceBecomes(line, false));
    testing::Flow line_flow({}, 1);
    testing::Flow peer_flow({round}, 1);
    ASSERT_FALSE(testing::Pump(line, line_flow, peer.get(), &peer_flow).stuck);
    EXPECT_EQ(line_flow.in, std::vector<std::uint8_t>{round});
    EXPECT_EQ(peer_flow.in, std::vector<std::uint8_t>(waiting, waiting + 1));
    peer.Reset();
    // The program left; the pty is still there for the next one.
    ASSERT_TRUE(AbsenceBecomes(line, true));
    EXPECT_FALSE(Readable(line));
    std::uint8_t buffer[8];
    EXPECT_EQ(line.Read(buffer), 0u);
    EXPECT_FALSE(line.Closed());
    EXPECT_EQ(line.ClosedReason(), "");
  }
}

// The very first look knows nobody is there yet: a transfer that looks at
// once must not take a pty just made for a peer that came and went.
TEST(PtyLine, ANewPtyIsWithoutPeerFromTheFirstLook) {
  for (int i = 0; i < 20; ++i) {
    OpenResult result = PtyLine::Open();
    ASSERT_TRUE(result.line) << result.error;
    EXPECT_TRUE(result.line->PeerAbsent()) << "pty " << i;
  }
}

// A program that opens the slave at once, before the reader's first look,
// and sends nothing: it is there all the same. Were it taken for absent,
// the line's end would not wait for it to read what was sent.
TEST(PtyLine, AProgramThatOpensTheSlaveAtOnceIsThereWithoutSendingAnything) {
  for (int i = 0; i < 50; ++i) {
    OpenResult result = PtyLine::Open();
    ASSERT_TRUE(result.line) << result.error;
    auto& line = static_cast<PtyLine&>(*result.line);
    UniqueFd peer = OpenSlave(line.slave_path());
    ASSERT_TRUE(peer.valid());
    ASSERT_TRUE(AbsenceBecomes(line, false)) << "pty " << i;
  }
}

TEST(PtyLine, TheFormatIsVisibleToTheProgramOnTheSlave) {
  OpenResult result = PtyLine::Open();
  ASSERT_TRUE(result.line) << result.error;
  auto& line = static_cast<PtyLine&>(*result.line);
  line.SetFormat(LineFormat{.baud = 38400, .data_bits = 8, .parity = Parity::kOdd, .stop_bits = 2});
  UniqueFd peer = OpenSlave(line.slave_path());
  ASSERT_TRUE(peer.valid());
  termios attributes{};
  ASSERT_EQ(tcgetattr(peer.get(), &attributes), 0);
  EXPECT_EQ(cfgetospeed(&attributes), static_cast<speed_t>(B38400));
  EXPECT_NE(attributes.c_cflag & CSTOPB, 0u);
  EXPECT_NE(attributes.c_cflag & PARODD, 0u);
}

std::string LinkTarget(const std::string& path) {
  std::array<char, 256> target{};
  const ssize_t n = ::readlink(path.c_str(), target.data(), target.size() - 1);
  return n > 0 ? std::string(target.data(), static_cast<std::size_t>(n)) : std::string();
}

bool Exists(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0;
}

TEST(PtyLine, ALinkPathNamesTheSlaveWhileTheLineLives) {
  test::TempDirectory dir;
  struct Row {
    const char* name;
    const char* link_to;  // an existing link at the path first, or none
  };
  const Row rows[] = {
      {.name = "no file there", .link_to = nullptr},
      {.name = "a link an earlier run left", .link_to = "/dev/pts/9999"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = dir / "modem";
    if (row.link_to != nullptr) {
      ASSERT_EQ(::symlink(row.link_to, path.c_str()), 0);
    }
    OpenResult result = PtyLine::Open(path);
    ASSERT_TRUE(result.line) << result.error;
    auto& line = static_cast<PtyLine&>(*result.line);
    EXPECT_EQ(line.Name(), "pty:" + path);
    EXPECT_EQ(LinkTarget(path), line.slave_path());
    // A program opens the fixed name and reaches the line.
    UniqueFd peer = OpenSlave(path);
    ASSERT_TRUE(peer.valid());
    testing::Flow line_flow({'o', 'k'}, 0);
    testing::Flow peer_flow({}, 2);
    ASSERT_FALSE(testing::Pump(line, line_flow, peer.get(), &peer_flow).stuck);
    EXPECT_EQ(peer_flow.in, line_flow.out);
    result.line.reset();
    EXPECT_FALSE(Exists(path));
  }
}

TEST(PtyLine, ALinkPathThatHoldsSomethingElseIsRefusedAndKept) {
  test::TempDirectory dir;
  dir.Write("notes", "keep me");
  ASSERT_EQ(::symlink((dir / "notes").c_str(), (dir / "elsewhere").c_str()), 0);
  for (const char* name : {"notes", "elsewhere"}) {
    const std::string path = dir / name;
    OpenResult result = PtyLine::Open(path);
    EXPECT_FALSE(result.line);
    EXPECT_EQ(result.error, "pty:" + path + ": exists and is not a link to a pty; not replaced");
    EXPECT_TRUE(Exists(path));
  }
  EXPECT_EQ(LinkTarget(dir / "elsewhere"), dir / "notes");
}

// However the program ends (here at once, with no destructor run, as at
// --timeout or on a fatal signal), the link does not outlive it.
TEST(PtyLine, TheLinkGoesWhenTheProgramEndsAbruptly) {
  test::TempDirectory dir;
  const std::string path = dir / "modem";
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    OpenResult result = PtyLine::Open(path);
    const char made = result.line ? 'y' : 'n';
    (void)!::write(ready[1], &made, 1);
    std::_Exit(0);
  }
  ::close(ready[1]);
  char made = 0;
  ASSERT_EQ(::read(ready[0], &made, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(made, 'y');
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  for (int i = 0; i < 2000 && Exists(path); ++i) usleep(1000);
  EXPECT_FALSE(Exists(path));
}

}  // namespace
}  // namespace kvt::host

#include "host/process_exit.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

#include "host/lines/pty_pair.h"
#include "host/lines/tty_line.h"

namespace kvt::host {
namespace {

using testing::PtyPair;

constexpr std::span<const std::string_view> kNoLockDirs{};

int Exclusive(int fd) {
  int exclusive = -1;
  if (ioctl(fd, TIOCGEXCL, &exclusive) != 0) return -1;
  return exclusive;
}

// A pty slave opened by path, as a peer or a second program would.
UniqueFd OpenSlave(const PtyPair& pty) {
  return UniqueFd(::open(pty.slave_path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK));
}

TEST(ProcessExit, ADeviceLineIsReleasedWithoutBeingClosed) {
  PtyPair pty = PtyPair::Make();
  ASSERT_TRUE(pty.master.valid());
  UniqueFd peer = OpenSlave(pty);
  ASSERT_TRUE(peer.valid());
  OpenResult opened = TtyLine::Open(pty.slave_path, std::make_unique<TtyControl>(), kNoLockDirs);
  ASSERT_TRUE(opened.line) << opened.error;
  ASSERT_EQ(Exclusive(peer.get()), 1);

  // A forked child (a command about to start) inherits the descriptor but
  // does not hold the device: its way out leaves the mode alone.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ReleaseExclusiveDevices();
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(Exclusive(peer.get()), 1);

  ReleaseExclusiveDevices();
  EXPECT_EQ(Exclusive(peer.get()), 0);
}

TEST(ProcessExit, AClosedLineIsForgottenSoItsDescriptorNumberIsLeftAlone) {
  PtyPair pty = PtyPair::Make();
  ASSERT_TRUE(pty.master.valid());
  OpenResult opened = TtyLine::Open(pty.slave_path, std::make_unique<TtyControl>(), kNoLockDirs);
  ASSERT_TRUE(opened.line) << opened.error;
  PtyPair other = PtyPair::Make();
  ASSERT_TRUE(other.master.valid());
  UniqueFd held = OpenSlave(other);
  ASSERT_TRUE(held.valid());
  const int number = opened.line->WaitFd();
  ASSERT_GE(number, 0);
  opened.line.reset();

  // Another tty under the number the line had, put in exclusive mode by
  // someone else.
  ASSERT_EQ(dup2(held.get(), number), number);
  UniqueFd reused(number);
  ASSERT_EQ(ioctl(reused.get(), TIOCEXCL), 0);
  ReleaseExclusiveDevices();
  EXPECT_EQ(Exclusive(reused.get()), 1);
  ASSERT_EQ(ioctl(reused.get(), TIOCNXCL), 0);
}

}  // namespace
}  // namespace kvt::host

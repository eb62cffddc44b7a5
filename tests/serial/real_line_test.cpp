// The driver programming a real pty through the emulated UART: the rate and
// format reach the pty's attributes, and a break goes out as the terminal
// calls for it.
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "host/clock/clock.h"
#include "host/lines/pty_pair.h"
#include "host/lines/tty_line.h"
#include "serial/real_line_rig.h"
#include "serial/transmit.h"

namespace kvt {
namespace {

// Records the attributes and break calls the line makes and passes them on.
class WatchedTty : public host::TtyControl {
 public:
  struct Record {
    std::vector<std::string> breaks;
    termios last_set{};
  };
  explicit WatchedTty(std::shared_ptr<Record> record) : record_(std::move(record)) {}
  int SetAttributes(int fd, const termios& attributes) override {
    record_->last_set = attributes;
    return TtyControl::SetAttributes(fd, attributes);
  }
  int SetBreak(int fd, bool on) override {
    record_->breaks.push_back(on ? "on" : "off");
    return TtyControl::SetBreak(fd, on);
  }

 private:
  std::shared_ptr<Record> record_;
};

struct PtyRig {
  PtyRig() {
    host::OpenResult opened = host::TtyLine::Open(pty.slave_path, std::make_unique<WatchedTty>(record),
                                                  std::span<const std::string_view>{});
    EXPECT_TRUE(opened.line) << opened.error;
    rig = std::make_unique<RealLineRig>(clock, std::move(opened.line));
  }
  host::FakeClock clock;
  host::testing::PtyPair pty = host::testing::PtyPair::Make();
  std::shared_ptr<WatchedTty::Record> record = std::make_shared<WatchedTty::Record>();
  std::unique_ptr<RealLineRig> rig;
};

// The pty driver keeps speed, CSTOPB and PARODD but forces CS8 and clears
// PARENB, so those two are read from what the line handed to the kernel.
TEST(RealPty, ProgrammedSettingsReachThePtyAttributes) {
  PtyRig pty;
  ASSERT_TRUE(pty.rig->Apply("B19200,C7,S2,PYE"));
  termios shown = pty.pty.Attributes();
  EXPECT_EQ(cfgetospeed(&shown), static_cast<speed_t>(B19200));
  EXPECT_EQ(cfgetispeed(&shown), static_cast<speed_t>(B19200));
  EXPECT_NE(shown.c_cflag & CSTOPB, 0u);
  EXPECT_EQ(shown.c_cflag & PARODD, 0u);
  const termios& asked = pty.record->last_set;
  EXPECT_EQ(cfgetospeed(&asked), static_cast<speed_t>(B19200));
  EXPECT_EQ(asked.c_cflag & CSIZE, static_cast<tcflag_t>(CS7));
  EXPECT_NE(asked.c_cflag & CSTOPB, 0u);
  EXPECT_NE(asked.c_cflag & PARENB, 0u);
  EXPECT_EQ(asked.c_cflag & PARODD, 0u);

  ASSERT_TRUE(pty.rig->Apply("B11520,C8,S1,PYO"));
  shown = pty.pty.Attributes();
  EXPECT_EQ(cfgetospeed(&shown), static_cast<speed_t>(B115200));
  EXPECT_EQ(shown.c_cflag & CSTOPB, 0u);
  EXPECT_NE(shown.c_cflag & PARODD, 0u);
  EXPECT_EQ(pty.record->last_set.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
}

// A pty has no break to show (the kernel takes the calls and delivers
// nothing), so the break is checked in the calls, and on the pty in that no
// byte stands in for it and the format stays.
TEST(RealPty, SendBreakSetsAndClearsTheBreakAndKeepsTheFormat) {
  PtyRig pty;
  ASSERT_TRUE(pty.rig->Apply("B2400,C7,S1,PYE"));
  termios before = pty.pty.Attributes();
  pty.record->breaks.clear();

  SendBreak(pty.rig->sys);
  EXPECT_EQ(pty.record->breaks, (std::vector<std::string>{"on", "off"}));
  termios after = pty.pty.Attributes();
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  EXPECT_EQ(cfgetospeed(&after), static_cast<speed_t>(B2400));
  std::uint8_t byte = 0;
  EXPECT_EQ(::read(pty.pty.master.get(), &byte, 1), -1);
  EXPECT_EQ(errno, EAGAIN);
}

}  // namespace
}  // namespace kvt

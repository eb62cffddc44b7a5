// The driver programming a real pty through the emulated UART: the rate and
// format reach the pty's attributes, and a break goes out as the terminal
// calls for it.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/clock/clock.h"
#include "host/lines/open_line.h"
#include "host/lines/pty_pair.h"
#include "host/lines/tcp_peer.h"
#include "host/lines/tty_line.h"
#include "serial/real_line_rig.h"
#include "serial/transmit.h"
#include "serial/watched_tty.h"

namespace kvt {
namespace {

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

// A line whose far side is gone must not keep waking the idle wait: a dead
// pty master or socket is always "ready", and a system that kept polling it
// would spin. The wait here is real, so a spinning line shows as many
// sleeps in it; a quiet one sleeps once or twice.
TEST(RealLineEnd, ALineWhoseFarSideEndedLeavesTheIdleWaitAsleep) {
  host::testing::TcpListener listener;
  ASSERT_TRUE(listener.valid());
  host::testing::PtyPair pty = host::testing::PtyPair::Make();
  ASSERT_TRUE(pty.master.valid());
  struct Row {
    std::string spec;
    std::function<void()> end;  // makes the far side go away
    // A pty hung up by its master drops what the slave had not read yet,
    // as a carrier loss would; the other ends deliver their last words.
    bool last_words_arrive = true;
  };
  host::UniqueFd peer;
  const Row rows[] = {
      {"exec:echo bye", [] {}},
      {"exec:/nonexistent/command", [] {}},
      {"tcp:" + listener.address(),
       [&] {
         peer = listener.Accept();
         ASSERT_EQ(::write(peer.get(), "bye\n", 4), 4);
         peer.Reset();
       }},
      {pty.slave_path,
       [&] {
         ASSERT_EQ(::write(pty.master.get(), "bye\n", 4), 4);
         pty.master.Reset();
       },
       false},
  };
  host::RealClock clock;
  for (const Row& row : rows) {
    host::OpenResult opened = host::OpenLine(row.spec);
    ASSERT_TRUE(opened.line) << opened.error;
    RealLineRig rig(clock, std::move(opened.line));
    row.end();
    // Takes what the far side said before it went.
    std::string text;
    for (int i = 0; i < 10'000 && !rig.line->Closed(); ++i) {
      while (std::optional<std::uint8_t> b = ReadReceived(rig.sys)) text.push_back(char(*b));
      rig.machine.WaitUntil(clock.Now() + host::kMilli);
    }
    ASSERT_TRUE(rig.line->Closed()) << row.spec;
    while (std::optional<std::uint8_t> b = ReadReceived(rig.sys)) text.push_back(char(*b));
    if (row.last_words_arrive) {
      EXPECT_FALSE(text.empty()) << row.spec;
    }

    std::uint64_t before = rig.machine.idle_sleeps();
    rig.machine.WaitUntil(clock.Now() + 50 * host::kMilli);
    EXPECT_LT(rig.machine.idle_sleeps() - before, 10u) << row.spec;
    // Sending on it neither blocks nor fails.
    for (char c : std::string("still there?\r")) SendByte(rig.sys, static_cast<std::uint8_t>(c));
    EXPECT_FALSE(ReadReceived(rig.sys).has_value()) << row.spec;
  }
}

}  // namespace
}  // namespace kvt

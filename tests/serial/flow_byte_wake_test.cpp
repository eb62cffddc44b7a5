// Bytes waiting on the host side while the system is receiving are work for
// it now, never a reason to sleep. Bytes the driver takes as flow control
// (XOFF, XON) are consumed by the interrupt handler without reaching the
// ring, and bytes may come in at a device poll just after the system looked
// for data; either way what waits must be taken before the system sleeps,
// or it stays hidden until the peer sends something more.
#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "host/clock/clock.h"
#include "host/lines/open_line.h"
#include "host/lines/pty_pair.h"
#include "serial/real_line_rig.h"
#include "serial/serial_fixture.h"

namespace kvt {
namespace {

constexpr char kXonXoff[] = "B9600,XY";

struct FlowByteCase {
  const char* name;
  host::UartModel model;
  std::string arriving;
  std::string shown;
};

// The terminal's turns: take what was received, sleep only when nothing was.
// Returns what was taken once `want` bytes have come or the turns ran out.
std::string TakeInTurns(SerialRig& rig, std::size_t want) {
  std::string shown;
  for (int turn = 0; turn < 256 && shown.size() < want; ++turn) {
    std::string got = rig.ReadAll();
    if (got.empty()) rig.machine.Idle();
    shown += got;
  }
  return shown;
}

// A sleep of the fake clock's idle wait with nothing to end it moves the
// clock by a whole step; a wait told that work is there moves it not at all.
bool Slept(const SerialRig& rig, host::Nanos since) {
  return rig.clock.Peek() - since >= host::FakeClock::kEmptyWaitStep;
}

TEST(FlowByteWake, TextBehindAFlowByteIsTakenWithoutSleeping) {
  const FlowByteCase cases[] = {
      {.name = "8250, one XOFF",
       .model = host::UartModel::k8250,
       .arriving = "\x13hello",
       .shown = "hello"},
      {.name = "8250, two XOFF",
       .model = host::UartModel::k8250,
       .arriving = "\x13\x13hello",
       .shown = "hello"},
      {.name = "8250, XON", .model = host::UartModel::k8250, .arriving = "\x11ok", .shown = "ok"},
      {.name = "8250, text around XOFF",
       .model = host::UartModel::k8250,
       .arriving = "ab\x13"
                   "cd",
       .shown = "abcd"},
      {.name = "16550A, a FIFO of XOFF",
       .model = host::UartModel::k16550A,
       .arriving = std::string(16, '\x13') + "hello",
       .shown = "hello"},
      {.name = "16550A, more than a FIFO",
       .model = host::UartModel::k16550A,
       .arriving = std::string(40, '\x13') + "hello" + std::string(20, '\x11') + "!",
       .shown = "hello!"},
  };
  for (const FlowByteCase& row : cases) {
    SCOPED_TRACE(row.name);
    SerialRig rig(false, row.model);
    ASSERT_TRUE(rig.Apply(kXonXoff));
    rig.line.Arrive(rig.clock.Peek(), row.arriving);
    rig.Poll();
    const host::Nanos start = rig.clock.Peek();
    EXPECT_EQ(TakeInTurns(rig, row.shown.size()), row.shown);
    EXPECT_FALSE(Slept(rig, start)) << "slept with bytes waiting on the host side";
    EXPECT_EQ(rig.uart.input_pending(), 0u);
  }
}

// The system looks for data and finds none; the bytes come in at the
// device poll of a safe point right after. Its next wait must not sleep on
// them. A system that has stopped looking (a dialog that reads no data)
// does sleep, and the bytes wait for it.
TEST(FlowByteWake, BytesThatCameInAfterTheLookEndTheNextWait) {
  for (host::UartModel model : {host::UartModel::k8250, host::UartModel::k16550A}) {
    SCOPED_TRACE(model == host::UartModel::k8250 ? "8250" : "16550A");
    SerialRig rig(false, model);
    EXPECT_EQ(rig.ReadAll(), "");
    rig.line.Arrive(rig.clock.Peek(), "late");
    rig.Poll();
    ASSERT_EQ(rig.uart.input_pending(), 4u);
    host::Nanos start = rig.clock.Peek();
    rig.machine.Idle();
    EXPECT_FALSE(Slept(rig, start)) << "slept with bytes waiting on the host side";
    start = rig.clock.Peek();
    rig.machine.Idle();
    EXPECT_TRUE(Slept(rig, start)) << "a system that does not look for data spins";
    EXPECT_EQ(TakeInTurns(rig, 4), "late");
  }
}

// The same on a pty device: the peer writes XOFF and text in one write and
// then nothing more. Should the system sleep on the text, only the byte the
// peer sends after a long silence would wake it; the text must come first.
TEST(FlowByteWake, PtyTextAfterXoffArrivesWithoutMoreFromThePeer) {
  for (host::UartModel model : {host::UartModel::k8250, host::UartModel::k16550A}) {
    SCOPED_TRACE(model == host::UartModel::k8250 ? "8250" : "16550A");
    host::testing::PtyPair pty = host::testing::PtyPair::Make();
    ASSERT_TRUE(pty.master.valid());
    host::OpenResult opened = host::OpenLine(pty.slave_path);
    ASSERT_TRUE(opened.line) << opened.error;
    host::RealClock clock;
    RealLineRig rig(clock, std::move(opened.line), model);
    ASSERT_TRUE(rig.Apply(kXonXoff));

    const std::string piece = "\x13hello";
    ASSERT_EQ(::write(pty.master.get(), piece.data(), piece.size()),
              static_cast<ssize_t>(piece.size()));
    std::mutex mutex;
    std::condition_variable done_changed;
    bool done = false;
    std::atomic<bool> rescued{false};
    std::thread rescuer([&] {
      std::unique_lock<std::mutex> lock(mutex);
      if (done_changed.wait_for(lock, std::chrono::seconds(5), [&] { return done; })) return;
      rescued = true;
      const char more = '!';
      EXPECT_EQ(::write(pty.master.get(), &more, 1), 1);
    });

    std::string shown;
    while (shown.size() < 5) {
      bool any = false;
      while (std::optional<std::uint8_t> b = ReadReceived(rig.sys)) {
        shown.push_back(static_cast<char>(*b));
        any = true;
      }
      if (any) {
        rig.machine.MarkProgress();
      } else {
        rig.machine.Idle();
      }
    }
    const bool needed_rescue = rescued;
    {
      std::lock_guard<std::mutex> lock(mutex);
      done = true;
    }
    done_changed.notify_one();
    rescuer.join();
    EXPECT_EQ(shown.substr(0, 5), "hello");
    EXPECT_FALSE(needed_rescue) << "the text waited for the peer's next byte";
  }
}

}  // namespace
}  // namespace kvt

#include "host/machine/machine.h"

#include <gtest/gtest.h>

namespace kvt::host {
namespace {

// A device that raises IRQ 4 and counts what the machine does with it.
struct TestDevice : PortDevice, Device {
  explicit TestDevice(Machine& m) : machine(m) {}
  std::uint8_t In(std::uint16_t) override { return 0x42; }
  void Out(std::uint16_t, std::uint8_t value) override { machine.pic().SetLine(4, value != 0); }
  void Poll(Nanos) override { ++polls; }
  void AddWaits(WaitSet& set) override { set.WakeAt(deadline); }
  Machine& machine;
  int polls = 0;
  Nanos deadline = kNoDeadline;
};

struct MachineTest : ::testing::Test {
  FakeClock clock;
  Machine machine{clock};
  TestDevice device{machine};
  int handled = 0;
  static void Handler(void* context) {
    auto* self = static_cast<MachineTest*>(context);
    ++self->handled;
    self->machine.Out(0x20, 0x20);  // end of interrupt
  }
  void SetUp() override {
    ASSERT_TRUE(machine.ports().Map(0x3F8, 0x3FF, device));
    machine.SetVector(0x0C, InterruptVector{&Handler, this});
  }
};

TEST_F(MachineTest, UnclaimedPortsReadFFAndClaimedOnesReachTheirDevice) {
  EXPECT_EQ(machine.In(0x1234), 0xFF);
  machine.Out(0x1234, 0x55);  // ignored
  EXPECT_EQ(machine.In(0x3F9), 0x42);
  TestDevice other(machine);
  EXPECT_FALSE(machine.ports().Map(0x3FF, 0x400, other));  // overlaps
}

TEST_F(MachineTest, InterruptWaitsForUnmaskAndEnabledInterrupts) {
  machine.Out(0x3F8, 1);  // rising edge: request latched, but IRQ 4 is masked at boot
  EXPECT_EQ(handled, 0);
  machine.DisableInterrupts();
  machine.Out(0x21, machine.In(0x21) & ~0x10);  // unmask IRQ 4
  EXPECT_EQ(handled, 0);                        // held by the disabled counter
  machine.DisableInterrupts();
  machine.EnableInterrupts();
  EXPECT_EQ(handled, 0);  // still one level deep
  machine.EnableInterrupts();
  EXPECT_EQ(handled, 1);
  // The line is still high: no new edge, no new interrupt.
  machine.SafePoint();
  EXPECT_EQ(handled, 1);
  machine.Out(0x3F8, 0);
  machine.Out(0x3F8, 1);
  EXPECT_EQ(handled, 2);
}

TEST_F(MachineTest, RequestWithoutHandlerStaysPending) {
  machine.SetVector(0x0C, InterruptVector{});
  machine.Out(0x21, 0x00);
  machine.Out(0x3F8, 1);
  EXPECT_EQ(handled, 0);
  machine.SetVector(0x0C, InterruptVector{&Handler, this});
  machine.SafePoint();
  EXPECT_EQ(handled, 1);
}

// A handler that raises its line again each run (as the transmitter-empty
// interrupt does while bytes are queued) leaves a request pending when a
// safe point has delivered as many as it may at once. Idle must deliver it
// rather than sleep, for nothing on the host would end that sleep; a
// request no handler serves is no work, and Idle sleeps on it.
TEST_F(MachineTest, IdleDoesNotSleepOnAnInterruptItCouldDeliver) {
  struct Rearming {
    static void Handler(void* context) {
      auto* self = static_cast<MachineTest*>(context);
      ++self->handled;
      self->machine.Out(0x20, 0x20);
      self->machine.pic().SetLine(4, false);
      self->machine.pic().SetLine(4, true);
    }
  };
  struct Row {
    const char* name;
    InterruptVector vector;
    bool sleeps;
  };
  const Row rows[] = {
      {.name = "a handler serves it", .vector = {&Rearming::Handler, this}, .sleeps = false},
      {.name = "no handler serves it", .vector = {}, .sleeps = true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    machine.SetVector(0x0C, row.vector);
    machine.Out(0x21, 0x00);
    machine.Out(0x3F8, 0);
    machine.Out(0x3F8, 1);
    const int before = handled;
    const Nanos start = clock.Peek();
    machine.Idle();
    EXPECT_EQ(clock.Peek() - start >= FakeClock::kEmptyWaitStep, row.sleeps);
    if (!row.sleeps) {
      EXPECT_GE(handled - before, Machine::kMaxDeliveries);
    }
    machine.SetVector(0x0C, InterruptVector{});
    machine.Out(0x3F8, 0);
    machine.Out(0x20, 0x20);
  }
}

TEST_F(MachineTest, IdleSleepsOnlyWithoutProgressAndWakesAtTheNextTick) {
  ASSERT_TRUE(machine.Attach(device));
  device.deadline = clock.Peek() + 3 * kSecond;
  machine.MarkProgress();
  machine.Idle();
  EXPECT_EQ(machine.idle_sleeps(), 0u);  // progress since the last poll: no sleep

  // A time read makes the next clock tick the wake-up, long before the
  // device's deadline.
  DosTime before = machine.TimeOfDay();
  Nanos start = clock.Peek();
  machine.Idle();
  EXPECT_EQ(machine.idle_sleeps(), 1u);
  EXPECT_LE(clock.Peek() - start, kTickNanos + kMilli);
  EXPECT_NE(machine.TimeOfDay().hundredths, before.hundredths);
  EXPECT_GE(device.polls, 1);

  // Without a time read only the device deadline ends the wait.
  machine.Idle();  // the read just above still wakes at the next tick
  EXPECT_LT(clock.Peek(), device.deadline);
  machine.Idle();
  EXPECT_GE(clock.Peek(), device.deadline);
}

// A wait on the seconds wakes once a second, not at each of its 18 ticks;
// a read of the hundredths in the same turn still wakes at the next tick.
TEST_F(MachineTest, ASecondsReadWakesAtTheNextChangeOfTheSeconds) {
  ASSERT_TRUE(machine.Attach(device));
  device.deadline = clock.Peek() + 10 * kSecond;
  for (int i = 0; i < 3; ++i) {
    const DosTime before = machine.TimeOfDaySeconds();
    const std::uint64_t sleeps = machine.idle_sleeps();
    machine.Idle();
    EXPECT_EQ(machine.idle_sleeps(), sleeps + 1);
    const DosTime after = machine.TimeOfDaySeconds();
    EXPECT_NE(after.second, before.second) << "one sleep reached the next second";
    // The first tick of the new second: one tick earlier it was the old one.
    clock.Advance(-kTickNanos);
    EXPECT_EQ(machine.TimeOfDaySeconds().second, before.second);
    clock.Advance(kTickNanos);
  }
  machine.Idle();  // ends the wait the reads above asked for
  const Nanos start = clock.Peek();
  machine.TimeOfDaySeconds();
  machine.TimeOfDay();
  machine.Idle();
  EXPECT_LE(clock.Peek() - start, kTickNanos + kMilli);
}

TEST_F(MachineTest, WaitUntilServesInterruptsAndEndsAtTheDeadline) {
  ASSERT_TRUE(machine.Attach(device));
  machine.Out(0x21, 0x00);
  Nanos deadline = clock.Peek() + 150 * kMilli;
  machine.WaitUntil(deadline);
  EXPECT_GE(clock.Peek(), deadline);
  EXPECT_LT(clock.Peek(), deadline + kMilli);
}

TEST(DosTimeTest, HundredthsMoveInClockTicks) {
  // One tick is about 5.49 hundredths; the field never shows values in
  // between.
  EXPECT_EQ(TimeFromTicks(0).hundredths, 0);
  EXPECT_EQ(TimeFromTicks(1).hundredths, 5);
  EXPECT_EQ(TimeFromTicks(2).hundredths, 10);
  EXPECT_EQ(TimeFromTicks(19).hundredths, 4);  // 104.35 hundredths: second 1
  EXPECT_EQ(TimeFromTicks(19).second, 1);
  DosTime last = TimeFromTicks(kTicksPerDay - 1);
  EXPECT_EQ(last.hour, 23);
  EXPECT_EQ(last.minute, 59);
  EXPECT_EQ(last.second, 59);
}

TEST(DosTimeTest, PackedDateAndTime) {
  EXPECT_EQ(PackTime(13, 45, 31), (13 << 11) | (45 << 5) | 15);
  EXPECT_EQ(PackDate(2001, 4, 1), (21 << 9) | (4 << 5) | 1);
  EXPECT_EQ(PackDate(1970, 1, 1), (0 << 9) | (1 << 5) | 1);  // before 1980: clamped
}

}  // namespace
}  // namespace kvt::host

#include <gtest/gtest.h>

#include "host/machine/machine.h"

namespace kvt::host {
namespace {

struct TimedDevice : Device {
  void Poll(Nanos) override { ++polls; }
  void AddWaits(WaitSet&) override {}
  void Timed(Nanos now) override { timed_at.push_back(now); }
  int polls = 0;
  std::vector<Nanos> timed_at;
};

TEST(MachineTimed, ADeviceIsToldWhenItsTimeHasComeWithoutAPoll) {
  FakeClock clock(986'126'400, 100);  // 0.1 us per clock read
  Machine machine(clock);
  TimedDevice device;
  ASSERT_TRUE(machine.Attach(device));
  for (int i = 0; i < 1000; ++i) machine.SafePoint();  // settle the poll phase
  int polls = device.polls;
  Nanos when = clock.Peek() + 20 * kMicro;
  machine.TimedAt(when + 30 * kMicro);
  machine.TimedAt(when);  // the earlier time counts
  while (clock.Peek() < when + 40 * kMicro) {
    machine.SafePoint();
    clock.Advance(50);
  }
  ASSERT_EQ(device.timed_at.size(), 1u);  // once; a device asks again if it needs to
  EXPECT_GE(device.timed_at[0], when);
  EXPECT_LT(device.timed_at[0], when + 10 * kMicro);
  EXPECT_EQ(device.polls, polls);  // well inside the half-millisecond poll interval
}

}  // namespace
}  // namespace kvt::host

#include "platform/timers.h"

#include <gtest/gtest.h>

#include <memory>

#include "host/absent_parts.h"
#include "host/dos/posix_dos.h"
#include "system/system.h"

namespace kvt {
namespace {

using host::kMilli;
using host::kSecond;
using host::kTickNanos;
using host::Nanos;

// A system on the fake clock, started the given time into a second of the
// DOS clock's wall time.
struct TimedSystem {
  explicit TimedSystem(Nanos offset) { clock.Set(offset); }
  host::FakeClock clock;
  host::Machine machine{clock};
  host::PosixDos dos{machine, {}, {}};
  host::VideoMemory video;
  host::AbsentParts absent;
  System sys{Host{.clock = clock,
                  .machine = machine,
                  .dos = dos,
                  .video = video,
                  .keyboard = absent.keyboard,
                  .status = absent.status,
                  .charset = absent.charset,
                  .port_opener = absent.port_opener}};
};

// Start points across a second, some just before the hundredths wrap.
constexpr Nanos kOffsets[] = {0,
                              1 * kMilli,
                              27 * kMilli,
                              100 * kMilli,
                              500 * kMilli,
                              900 * kMilli,
                              945 * kMilli,
                              960 * kMilli,
                              990 * kMilli,
                              999 * kMilli};

TEST(SecondsTimer, LimitSixExpiresBetweenFiveAndSixSecondsAfterItsStart) {
  for (Nanos offset : kOffsets) {
    TimedSystem t(offset);
    SecondsTimer timer;
    PollSecondsTimer(t.sys, timer);  // polled all along, as its users do
    t.machine.Idle();
    StartSecondsTimer(timer, 6);
    Nanos start = t.clock.Now();
    int polls_with_expired = 0;
    Nanos expired_at = 0;
    while (t.clock.Now() - start < 8 * kSecond) {
      if (expired_at != 0 && t.clock.Now() - expired_at > 500 * kMilli) break;
      PollSecondsTimer(t.sys, timer);
      if (timer.expired != 0) {
        ++polls_with_expired;
        if (expired_at == 0) expired_at = t.clock.Now();
      }
      t.machine.Idle();
    }
    ASSERT_NE(expired_at, 0) << offset;
    // The DOS seconds change at clock ticks, so the bounds are a tick wide.
    Nanos elapsed = expired_at - start;
    EXPECT_GT(elapsed, 5 * kSecond - kTickNanos) << offset;
    EXPECT_LE(elapsed, 6 * kSecond + kTickNanos) << offset;
    // Only the poll that counted the limit-reaching second saw it.
    EXPECT_EQ(polls_with_expired, 1) << offset;
    EXPECT_EQ(timer.counter, 6) << offset;
  }
}

TEST(SecondsTimer, ExpiredIsSetOnlyByThePollsThatCountASecond) {
  TimedSystem t(500 * kMilli);
  SecondsTimer timer;
  timer.last_seconds = t.dos.Time().second;
  StartSecondsTimer(timer, 2);
  struct Step {
    Nanos advance;
    int counter;
    int expired;
  } steps[] = {
      {0, 0, 0},       {kSecond, 1, 0},     {10 * kMilli, 1, 0},
      {kSecond, 2, 1}, {10 * kMilli, 2, 0},  // same second: cleared again
      {kSecond, 3, 1},                       // at or above the limit
  };
  for (const Step& step : steps) {
    t.clock.Advance(step.advance);
    PollSecondsTimer(t.sys, timer);
    EXPECT_EQ(timer.counter, step.counter);
    EXPECT_EQ(timer.expired, step.expired);
  }
  // The start keeps the remembered seconds: a value from long ago counts at
  // the first poll.
  timer.last_seconds = static_cast<std::uint8_t>((timer.last_seconds + 30) % 60);
  StartSecondsTimer(timer, 6);
  PollSecondsTimer(t.sys, timer);
  EXPECT_EQ(timer.counter, 1);
}

TEST(WaitTicks, TwentyTicksLastAboutASecondAndATenth) {
  for (Nanos offset : kOffsets) {
    TimedSystem t(offset);
    Nanos start = t.clock.Now();
    WaitTicks(t.sys, 20);
    Nanos elapsed = t.clock.Now() - start;
    // The first change comes within a tick, then nineteen whole ticks.
    EXPECT_GT(elapsed, 19 * kTickNanos) << offset;
    EXPECT_LE(elapsed, 20 * kTickNanos + kMilli) << offset;
    EXPECT_NEAR(static_cast<double>(elapsed) / kSecond, 1.07, 0.03) << offset;
  }
}

// How long DelayHundredths(n) takes from a start point, and whether the
// hundredths field wrapped on the way.
struct Delay {
  Nanos elapsed;
  bool wrapped;
};
Delay MeasureDelay(Nanos offset, std::uint8_t n) {
  TimedSystem t(offset);
  std::uint8_t before = t.dos.Time().hundredths;
  Nanos start = t.clock.Now();
  DelayHundredths(t.sys, n);
  Delay d{t.clock.Now() - start, false};
  d.wrapped = t.dos.Time().hundredths < before;
  return d;
}

TEST(DelayHundredths, CountsAcrossTheWrapOfTheHundredths) {
  // A tick moves the field by 5 or 6 hundredths, so more than 6 always takes
  // a second change; a difference taken without the wrap rule would end the
  // delay at the first change after 99.
  int wraps = 0;
  for (Nanos offset = 0; offset < 2 * kSecond; offset += 7 * kMilli) {
    Delay d = MeasureDelay(offset, 6);
    EXPECT_GT(d.elapsed, kTickNanos) << offset;
    EXPECT_LE(d.elapsed, 2 * kTickNanos + kMilli) << offset;
    if (d.wrapped) ++wraps;
  }
  EXPECT_GT(wraps, 0);
  for (Nanos offset : kOffsets) {
    Delay d = MeasureDelay(offset, 50);
    EXPECT_GT(d.elapsed, 500 * kMilli - kTickNanos) << offset;
    EXPECT_LE(d.elapsed, 500 * kMilli + 2 * kTickNanos) << offset;
  }
  // The largest limit still ends (the sum does not wrap at 256).
  Delay longest = MeasureDelay(0, 255);
  EXPECT_GT(longest.elapsed, 2550 * kMilli - kTickNanos);
  EXPECT_LE(longest.elapsed, 2550 * kMilli + 2 * kTickNanos);
}

TEST(IdleStopwatch, ExpiresAfterItsLimitAcrossTheWrap) {
  for (Nanos offset : kOffsets) {
    TimedSystem t(offset);
    IdleStopwatch& watch = t.sys.platform.idle_stopwatch;
    EXPECT_EQ(watch.limit, 35);
    PollIdleStopwatch(t.sys);
    EXPECT_EQ(watch.state, kStopwatchRunning);
    EXPECT_EQ(watch.elapsed, 0);
    Nanos start = t.clock.Now();
    while (watch.state == kStopwatchRunning && t.clock.Now() - start < 2 * kSecond) {
      t.machine.Idle();
      PollIdleStopwatch(t.sys);
    }
    ASSERT_EQ(watch.state, kStopwatchExpired) << offset;
    Nanos elapsed = t.clock.Now() - start;
    EXPECT_GT(elapsed, 350 * kMilli - kTickNanos) << offset;
    EXPECT_LE(elapsed, 350 * kMilli + 2 * kTickNanos) << offset;
    EXPECT_GT(watch.elapsed, 35) << offset;
    EXPECT_LE(watch.elapsed, 35 + 6) << offset;
    // Expired stays expired until someone restarts it.
    t.clock.Advance(kSecond);
    PollIdleStopwatch(t.sys);
    EXPECT_EQ(watch.state, kStopwatchExpired);
    watch.state = kStopwatchIdle;
    PollIdleStopwatch(t.sys);
    EXPECT_EQ(watch.state, kStopwatchRunning);
    EXPECT_EQ(watch.elapsed, 0);
  }
}

}  // namespace
}  // namespace kvt

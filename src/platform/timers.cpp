#include "platform/timers.h"

#include "system/system.h"

namespace kvt {
namespace {

std::uint8_t ReadHundredths(System& sys) {
  return sys.host.dos.Time().hundredths;
}

// Hundredths passed from old to now, across the wrap at 100.
std::uint8_t HundredthsBetween(std::uint8_t old, std::uint8_t now) {
  if (now >= old) return static_cast<std::uint8_t>(now - old);
  return static_cast<std::uint8_t>(100 - old + now);
}

}  // namespace

void PollSecondsTimer(System& sys, SecondsTimer& timer) {
  std::uint8_t seconds = sys.host.dos.TimeForSeconds().second;
  if (seconds == timer.last_seconds) {
    timer.expired = 0;
    return;
  }
  timer.last_seconds = seconds;
  ++timer.counter;
  timer.expired = timer.counter >= timer.limit ? 1 : 0;
}

void StartSecondsTimer(SecondsTimer& timer, std::uint8_t limit) {
  // The remembered seconds value stays: the first count may come early.
  timer.limit = limit;
  timer.counter = 0;
}

void WaitTicks(System& sys, int count) {
  for (int i = 0; i < count; ++i) {
    std::uint8_t start = ReadHundredths(sys);
    while (ReadHundredths(sys) == start) sys.host.machine.Idle();
  }
}

void DelayHundredths(System& sys, std::uint8_t n) {
  std::uint8_t last = ReadHundredths(sys);
  // Wider than the byte the limit fits in, so a limit near 255 cannot wrap
  // the sum and wait for ever.
  int sum = 0;
  for (;;) {
    sys.host.machine.Idle();
    std::uint8_t now = ReadHundredths(sys);
    if (now == last) continue;
    sum += HundredthsBetween(last, now);
    last = now;
    if (sum > n) return;
  }
}

void PollIdleStopwatch(System& sys) {
  IdleStopwatch& watch = sys.platform.idle_stopwatch;
  switch (watch.state) {
    case kStopwatchIdle:
      watch.last_hundredths = ReadHundredths(sys);
      watch.elapsed = 0;
      watch.state = kStopwatchRunning;
      break;
    case kStopwatchRunning: {
      std::uint8_t now = ReadHundredths(sys);
      if (now == watch.last_hundredths) break;
      watch.elapsed =
          static_cast<std::uint16_t>(watch.elapsed + HundredthsBetween(watch.last_hundredths, now));
      watch.last_hundredths = now;
      if (watch.elapsed > watch.limit) watch.state = kStopwatchExpired;
      break;
    }
    default:
      break;  // expired until restarted
  }
}

}  // namespace kvt

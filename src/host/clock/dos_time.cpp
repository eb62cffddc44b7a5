/*
 * Turns wall time into the time and date DOS would show, and converts the packed 16-bit file
 * stamps. The DosClock queries all go through SinceMidnight, which calls localtime_r only when the
 * wall time leaves the cached range, then count whole ticks from the cached midnight.
 */
#include "host/clock/dos_time.h"

#include <ctime>

namespace kvt::host {

DosTime TimeFromTicks(std::int64_t ticks) {
  if (ticks < 0) ticks = 0;
  // kTickNanos is rounded down, so the last 2.5 ms of a day divide out to tick 1573040; the clamp
  // keeps them in the day's last tick.
  if (ticks >= kTicksPerDay) ticks = kTicksPerDay - 1;
  // DOS turns the tick count into hundredths with the tick rate of the PIT.
  std::int64_t total = ticks * 65536 * 100 / 1'193'182;
  DosTime t;
  // Tick 18 gives 98 hundredths, 0.98 s, and tick 19 gives 104, which splits into second 1 and
  // hundredth 4.
  t.hundredths = static_cast<std::uint8_t>(total % 100);
  total /= 100;
  t.second = static_cast<std::uint8_t>(total % 60);
  total /= 60;
  t.minute = static_cast<std::uint8_t>(total % 60);
  t.hour = static_cast<std::uint8_t>(total / 60);
  return t;
}

std::uint16_t PackTime(int hour, int minute, int second) {
  return static_cast<std::uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}

std::uint16_t PackDate(int year, int month, int day) {
  int y = year - 1980;
  if (y < 0) y = 0;
  // Seven bits remain above the month and day, so 2107 is the last year that fits.
  if (y > 127) y = 127;
  return static_cast<std::uint16_t>((y << 9) | (month << 5) | day);
}

DosStampFields UnpackStamp(std::uint16_t date, std::uint16_t time) {
  DosStampFields f;
  f.year = 1980 + (date >> 9);
  f.month = (date >> 5) & 0x0F;
  f.day = date & 0x1F;
  f.hour = time >> 11;
  f.minute = (time >> 5) & 0x3F;
  f.second = (time & 0x1F) * 2;
  return f;
}

Nanos DosClock::SinceMidnight(Nanos wall) {
  // The lower bound also catches a wall clock set back before the cached midnight.
  if (wall < day_start_ || wall >= day_end_) {
    std::time_t secs = static_cast<std::time_t>(wall / kSecond);
    std::tm tm{};
    localtime_r(&secs, &tm);
    Nanos into_day =
        (static_cast<Nanos>(tm.tm_hour) * 3600 + static_cast<Nanos>(tm.tm_min) * 60 + tm.tm_sec) *
            kSecond +
        wall % kSecond;
    day_start_ = wall - into_day;
    // Recompute at the next midnight, or within the hour so that a change
    // of the local offset is seen soon.
    Nanos hour_end = wall - (into_day % (3600 * kSecond)) + 3600 * kSecond;
    day_end_ = hour_end;
    date_.year = static_cast<std::uint16_t>(tm.tm_year + 1900);
    date_.month = static_cast<std::uint8_t>(tm.tm_mon + 1);
    date_.day = static_cast<std::uint8_t>(tm.tm_mday);
    date_.weekday = static_cast<std::uint8_t>(tm.tm_wday);
  }
  return wall - day_start_;
}

DosTime DosClock::Time() {
  return TimeFromTicks(SinceMidnight(clock_.WallNow()) / kTickNanos);
}

DosDate DosClock::Date() {
  // Called for its side effect: it brings date_ up to date.
  SinceMidnight(clock_.WallNow());
  return date_;
}

Nanos DosClock::NextTickAt() {
  // The monotonic clock is read first, so a delay between the two reads makes the result early
  // rather than late.
  Nanos mono = clock_.Now();
  Nanos into = SinceMidnight(clock_.WallNow());
  Nanos left = kTickNanos - into % kTickNanos;
  return mono + left;
}

Nanos DosClock::NextSecondAt() {
  Nanos mono = clock_.Now();
  Nanos into = SinceMidnight(clock_.WallNow());
  const std::int64_t tick = into / kTickNanos;
  const std::uint8_t second = TimeFromTicks(tick).second;
  // A second holds 18 or 19 ticks; midnight (the tick count wrapping)
  // changes the seconds too.
  std::int64_t next = tick + 1;
  while (next < kTicksPerDay && TimeFromTicks(next).second == second) ++next;
  // The scan stops at kTicksPerDay because TimeFromTicks answers every later count with the day's
  // last tick, whose second would never change.
  return mono + (next * kTickNanos - into);
}

}  // namespace kvt::host

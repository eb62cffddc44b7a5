// The DOS time of day and date as a PC shows them: local time, with the
// hundredths field advancing in steps of the PC clock tick (65536 / 1193182 s,
// about 54.9 ms), because DOS derives the time from the BIOS tick count.
#pragma once

#include <cstdint>

#include "host/clock/clock.h"

namespace kvt::host {

struct DosTime {
  std::uint8_t hour = 0, minute = 0, second = 0, hundredths = 0;
};

struct DosDate {
  std::uint16_t year = 1980;
  std::uint8_t month = 1, day = 1;
  std::uint8_t weekday = 0;  // 0 Sunday
};

// Ticks in a day and the length of one tick, in nanoseconds (rounded down).
inline constexpr std::int64_t kTicksPerDay = 1'573'040;
inline constexpr Nanos kTickNanos = 54'925'493;

// Converts a count of ticks since midnight to the time DOS reports for it.
DosTime TimeFromTicks(std::int64_t ticks);

// DOS packed file time and date (2-second resolution; years from 1980).
std::uint16_t PackTime(int hour, int minute, int second);
std::uint16_t PackDate(int year, int month, int day);

// The fields of a packed DOS date and time, as they are stored (no check
// that they form a real date).
struct DosStampFields {
  int year = 1980, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};
DosStampFields UnpackStamp(std::uint16_t date, std::uint16_t time);

// Local time of day and date on the wall clock of a Clock. Keeps the local
// offset for the current day so a read costs no time-zone work.
class DosClock {
 public:
  explicit DosClock(Clock& clock) : clock_(clock) {}

  DosTime Time();
  DosDate Date();
  // Monotonic time at which the tick after the current one begins: the first
  // moment the hundredths field can change.
  Nanos NextTickAt();
  // Monotonic time at which the first tick with another seconds value
  // begins.
  Nanos NextSecondAt();

 private:
  // Nanoseconds since local midnight for the wall time; refreshes the cache.
  Nanos SinceMidnight(Nanos wall);

  Clock& clock_;
  Nanos day_start_ = 0;  // wall time of the cached local midnight
  Nanos day_end_ = 0;
  DosDate date_{};
};

}  // namespace kvt::host

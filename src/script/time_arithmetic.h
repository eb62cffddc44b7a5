// Calendar arithmetic on the T registers: month lengths of the Gregorian
// calendar, the carries that bring a date-time back into range, adding a
// duration, comparing two date-times and the minutes between them. A month
// of 0, as in a register that was never set, counts as January.
#pragma once

#include <cstdint>

#include "script/script_state.h"

namespace kvt {

// Days in the month of the year (29 for a February of a leap year).
int DaysInMonth(int year, int month);

// Carries a minute above 59 into the hour, an hour above 23 into the day, a
// day beyond its month into the next month and a month above 12 into the
// year, until nothing is out of range. The fields may hold more than their
// range when this is called; the year wraps at 16 bits.
struct WideDateTime {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
};
TimeRegister Normalised(WideDateTime t);

// t moved on by the duration, with every carry.
TimeRegister AddedDuration(const TimeRegister& t, int days, int hours, int minutes);

// Negative when a is earlier than b, 0 when equal, positive when later:
// year, then month, day, hour and minute.
int CompareTimes(const TimeRegister& a, const TimeRegister& b);

// Seconds from a to b: 0 when b is earlier than a, 65535 when more.
std::uint16_t SecondsBetween(const TimeRegister& a, const TimeRegister& b);

}  // namespace kvt

/*
 * Does date arithmetic in two ways. Additions work on wide fields that Normalised carries back
 * into range step by step, while differences turn both times into minute counts from one origin
 * and subtract them. Nothing here keeps state, and results come back as new values.
 */
#include "script/time_arithmetic.h"

#include <array>

namespace kvt {

namespace {

constexpr std::array<int, 12> kMonthLengths{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr int kMinutesPerHour = 60;
constexpr int kHoursPerDay = 24;
constexpr int kMonthsPerYear = 12;
constexpr std::int64_t kLargestSeconds = 0xFFFF;

bool IsLeapYear(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// Days from a fixed origin to the date (proleptic Gregorian, month 0 as
// January): only differences of it are used.
std::int64_t DayNumber(int year, int month, int day) {
  const int m = month == 0 ? 1 : month;
  // The year taken from March on, so that February's leap day ends it.
  const std::int64_t y = m <= 2 ? year - 1 : year;
  // Months count from March as 0, and the division gives the days before each: April is (153 + 2)
  // / 5 = 31, February (1683 + 2) / 5 = 337.
  const std::int64_t era_day = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + day - 1;
  return y * 365 + y / 4 - y / 100 + y / 400 + era_day;
}

std::int64_t MinuteNumber(const TimeRegister& t) {
  return (DayNumber(t.year, t.month, t.day) * kHoursPerDay + t.hour) * kMinutesPerHour + t.minute;
}

}  // namespace

int DaysInMonth(int year, int month) {
  // Month 0 and months above 12 get 31 days, which also keeps the table index in range.
  if (month <= 1 || month > kMonthsPerYear) return kMonthLengths[0];
  if (month == 2 && IsLeapYear(year)) return kMonthLengths[1] + 1;
  return kMonthLengths[month - 1];
}

// Each pass carries at most one unit per field, and the loop ends after a pass without a carry. 31
// December 2023 23:30 plus 45 minutes becomes 00:15 on 1 January 2024 in one pass. Values below
// range are not raised.
TimeRegister Normalised(WideDateTime t) {
  bool changed = true;
  while (changed) {
    changed = false;
    if (t.minute >= kMinutesPerHour) {
      t.minute -= kMinutesPerHour;
      ++t.hour;
      changed = true;
    }
    if (t.hour >= kHoursPerDay) {
      t.hour -= kHoursPerDay;
      ++t.day;
      changed = true;
    }
    // Looked up anew in each pass, since an earlier carry may have changed the month or year.
    const int length = DaysInMonth(t.year, t.month);
    if (t.day > length) {
      t.day -= length;
      // A month of 0 counts as January, so the carry leaves February.
      t.month = (t.month == 0 ? 1 : t.month) + 1;
      changed = true;
    }
    if (t.month > kMonthsPerYear) {
      t.month -= kMonthsPerYear;
      t.year = (t.year + 1) & 0xFFFF;
      changed = true;
    }
  }
  return TimeRegister{.year = static_cast<std::uint16_t>(t.year),
                      .month = static_cast<std::uint8_t>(t.month),
                      .day = static_cast<std::uint8_t>(t.day),
                      .hour = static_cast<std::uint8_t>(t.hour),
                      .minute = static_cast<std::uint8_t>(t.minute)};
}

TimeRegister AddedDuration(const TimeRegister& t, int days, int hours, int minutes) {
  return Normalised(WideDateTime{.year = t.year,
                                 .month = t.month,
                                 .day = t.day + days,
                                 .hour = t.hour + hours,
                                 .minute = t.minute + minutes});
}

int CompareTimes(const TimeRegister& a, const TimeRegister& b) {
  const std::array<int, 5> x{a.year, a.month, a.day, a.hour, a.minute};
  const std::array<int, 5> y{b.year, b.month, b.day, b.hour, b.minute};
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  }
  return 0;
}

std::uint16_t SecondsBetween(const TimeRegister& a, const TimeRegister& b) {
  const std::int64_t seconds = (MinuteNumber(b) - MinuteNumber(a)) * 60;
  // Up to 1092 minutes (65520 seconds) fit the result; from 1093 on it stays at 65535.
  if (seconds <= 0) return 0;
  return static_cast<std::uint16_t>(seconds > kLargestSeconds ? kLargestSeconds : seconds);
}

}  // namespace kvt

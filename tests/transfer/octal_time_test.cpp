#include "transfer/octal_time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <random>
#include <string>

namespace kvt {
namespace {

constexpr std::uint64_t kOctalRange = std::uint64_t{1} << 39;  // 8 to the 13th
// Most cases count in a zone nine hours ahead of UTC, Japan's.
constexpr std::int32_t kNineHours = 9 * 3600;

// Works from the last digit to the first, three bits at a time: 10 gives '2', then '1', then zeros
// up to the front. Bits from 39 up are dropped.
OctalNumber FromValue(std::uint64_t value) {
  OctalNumber n{};
  for (int i = kOctalDigits - 1; i >= 0; --i) {
    n[i] = static_cast<std::uint8_t>('0' + (value & 7));
    value >>= 3;
  }
  return n;
}

// Takes digit characters and does not check them; "12" at the end gives 1 * 8 + 2 = 10.
std::uint64_t ToValue(const OctalNumber& n) {
  std::uint64_t value = 0;
  for (const std::uint8_t c : n) value = value * 8 + static_cast<std::uint64_t>(c - '0');
  return value;
}

std::string Text(const OctalNumber& n) {
  return std::string(n.begin(), n.end());
}

// Packs the fields as DOS does, with the year counted from 1980 in seven bits, so years 1980 to
// 2107 fit. For 29 February 2000 the date is 20 << 9 | 2 << 5 | 29 = 10333. Seconds are halved, so
// 58 and 59 give the same stamp.
host::FileStamp Stamp(int year, int month, int day, int hour, int minute, int second) {
  return host::FileStamp{.time = static_cast<std::uint16_t>(hour << 11 | minute << 5 | second / 2),
                         .date = static_cast<std::uint16_t>((year - 1980) << 9 | month << 5 | day)};
}

host::FileStamp FromDigits(const std::string& digits, std::int32_t utc_offset = kNineHours) {
  return HeaderTimeToStamp(reinterpret_cast<const std::uint8_t*>(digits.data()),
                           static_cast<int>(digits.size()), utc_offset);
}

// Seconds since 1970 UTC of a local time nine hours ahead of UTC, worked out
// by the C library as a second opinion.
std::uint64_t HeaderSeconds(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  return static_cast<std::uint64_t>(timegm(&tm)) - std::uint64_t{kNineHours};
}

::testing::AssertionResult SameStamp(host::FileStamp got, host::FileStamp want) {
  if (got.date == want.date && got.time == want.time) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "date " << std::hex << got.date << " time " << got.time
                                       << ", want date " << want.date << " time " << want.time;
}

TEST(OctalArithmetic, AddsAndSubtractsLikeIntegersModuloThirteenDigits) {
  struct Case {
    std::uint64_t a;
    std::uint64_t b;
  };
  // Literals with a leading zero are octal, so they show the digits the functions work on:
  // 0170231600 is 31536000, the seconds of 365 days, and 077220 is 32400, the nine hours.
  const Case fixed[] = {
      {.a = 0, .b = 0},
      {.a = 7, .b = 1},                            // a carry into the next digit
      {.a = 0, .b = 1},                            // below zero: borrow, all sevens
      {.a = kOctalRange - 1, .b = 1},              // the carry out is dropped
      {.a = 01000000000000, .b = 07777777777777},  // borrow through every digit
      {.a = 0170231600, .b = 0170502400},          // a year of 365 days less one of 366
      {.a = 02263423560, .b = 077220},
  };
  auto check = [](std::uint64_t a, std::uint64_t b) {
    const OctalNumber sum = OctalAdd(FromValue(a), FromValue(b));
    EXPECT_EQ(ToValue(sum), (a + b) % kOctalRange) << a << " + " << b;
    // Starts at 9, which is neither valid answer, so the check below also fails if OctalSubtract
    // leaves it unset.
    std::uint8_t borrow = 9;
    const OctalNumber difference = OctalSubtract(FromValue(a), FromValue(b), borrow);
    // When a is less than b the unsigned difference wraps, and adding the range brings it back: 0
    // - 1 becomes 2^39 - 1, thirteen sevens.
    EXPECT_EQ(ToValue(difference), (a - b + kOctalRange) % kOctalRange) << a << " - " << b;
    EXPECT_EQ(borrow, a < b ? 1 : 0) << a << " - " << b;
  };
  for (const Case& c : fixed) check(c.a, c.b);
  std::mt19937_64 random(1);
  for (int i = 0; i < 2000; ++i) check(random() % kOctalRange, random() % kOctalRange);
}

// Compares the text itself, so the leading zeros and the full width of thirteen characters count
// too.
TEST(OctalArithmetic, ResultsAreDigitCharacters) {
  const OctalNumber sum = OctalAdd(FromValue(0123), FromValue(0654));
  EXPECT_EQ(Text(sum), "0000000000777");
}

struct HeaderTimeCase {
  const char* digits;
  host::FileStamp stamp;
};

// Before 1980 the month, day and time are kept and just the year is raised. As 1980 is a leap
// year, 29 February 1972 still lands on a real date.
TEST(HeaderTimeToStamp, CountsUnitsInLocalTimeAndStampsEarlyYearsIn1980) {
  const HeaderTimeCase cases[] = {
      // 1970-01-01 00:00 UTC: 09:00 local, the year taken up to 1980.
      {.digits = "0", .stamp = Stamp(1980, 1, 1, 9, 0, 0)},
      // 1972-03-01 and 1972-02-29 00:00 UTC, a leap year's February.
      {.digits = "404300400", .stamp = Stamp(1980, 3, 1, 9, 0, 0)},
      {.digits = "404027600", .stamp = Stamp(1980, 2, 29, 9, 0, 0)},
      // 1979-12-31 14:59:59 UTC is 23:59:59 local, still before 1980.
      {.digits = "2263423557", .stamp = Stamp(1980, 12, 31, 23, 59, 58)},
      // 1980-01-01 00:00 local.
      {.digits = "2263423560", .stamp = Stamp(1980, 1, 1, 0, 0, 0)},
      // Nine hours ahead of UTC crosses the date line: 2000-02-28 15:00 UTC
      // is 2000-02-29 00:00 local.
      {.digits = "7056506560", .stamp = Stamp(2000, 2, 29, 0, 0, 0)},
      // The odd second is halved away.
      {.digits = "7056506561", .stamp = Stamp(2000, 2, 29, 0, 0, 0)},
      {.digits = "7056506562", .stamp = Stamp(2000, 2, 29, 0, 0, 2)},
      // Twelve digits are read like fewer with zeros in front.
      {.digits = "002263423560", .stamp = Stamp(1980, 1, 1, 0, 0, 0)},
  };
  for (const HeaderTimeCase& c : cases) {
    EXPECT_TRUE(SameStamp(FromDigits(c.digits), c.stamp)) << c.digits;
  }
}

TEST(HeaderTimeToStamp, AgreesWithTheCalendarAcrossTheDosYears) {
  std::mt19937 random(7);
  for (int i = 0; i < 3000; ++i) {
    const int year = 1980 + static_cast<int>(random() % 120);
    const int month = 1 + static_cast<int>(random() % 12);
    // Days stop at 28 so that each month has them; month ends are left to the round trip below.
    const int day = 1 + static_cast<int>(random() % 28);
    const int hour = static_cast<int>(random() % 24);
    const int minute = static_cast<int>(random() % 60);
    const int second = static_cast<int>(random() % 60);
    const std::uint64_t seconds = HeaderSeconds(year, month, day, hour, minute, second);
    // Drops the first of the thirteen digits, leaving twelve. It is zero here: it would count from
    // 8^12, about 68.7 billion seconds, and the year 2099 is near 4.1 billion.
    const std::string digits = Text(FromValue(seconds)).substr(1);
    EXPECT_TRUE(SameStamp(FromDigits(digits), Stamp(year, month, day, hour, minute, second)))
        << year << "-" << month << "-" << day << " " << hour << ":" << minute << ":" << second;
  }
}

TEST(StampToHeaderTime, GivesSecondsSince1970UtcOfTheLocalStamp) {
  EXPECT_EQ(Text(StampToHeaderTime(Stamp(1980, 1, 1, 0, 0, 0), kNineHours)), "0002263423560");
  EXPECT_EQ(ToValue(StampToHeaderTime(Stamp(1980, 1, 1, 0, 0, 0), kNineHours)), 315500400u);
  struct Date {
    int year, month, day, hour, minute, second;
  };
  const Date dates[] = {
      {1980, 2, 29, 12, 0, 0},    {1980, 12, 31, 23, 59, 58}, {1981, 3, 1, 0, 0, 0},
      {1999, 12, 31, 23, 59, 58}, {2000, 2, 29, 0, 0, 0},     {2000, 3, 1, 8, 59, 58},
      {2024, 9, 30, 1, 2, 4},     {2038, 1, 19, 12, 14, 6},   {2099, 12, 31, 23, 59, 58},
  };
  for (const Date& d : dates) {
    const host::FileStamp stamp = Stamp(d.year, d.month, d.day, d.hour, d.minute, d.second);
    EXPECT_EQ(ToValue(StampToHeaderTime(stamp, kNineHours)),
              HeaderSeconds(d.year, d.month, d.day, d.hour, d.minute, d.second))
        << d.year << "-" << d.month << "-" << d.day;
  }
}

TEST(StampToHeaderTime, RoundTripsThroughHeaderTimeToStamp) {
  // The first and last day of every month from 1980 to 2099, at times
  // across the day (DOS keeps even seconds).
  constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (int year = 1980; year <= 2099; ++year) {
    for (int month = 1; month <= 12; ++month) {
      const bool leap = year % 4 == 0;
      const int last = kMonthDays[month - 1] + (month == 2 && leap ? 1 : 0);
      for (const int day : {1, last}) {
        const int hour = (year + month) % 24;
        const int minute = (year * 7 + day) % 60;
        const int second = (month * 11) % 60 / 2 * 2;
        const host::FileStamp stamp = Stamp(year, month, day, hour, minute, second);
        const std::string digits = Text(StampToHeaderTime(stamp, kNineHours)).substr(1);
        ASSERT_TRUE(SameStamp(FromDigits(digits), stamp))
            << year << "-" << month << "-" << day << " " << hour << ":" << minute;
      }
    }
  }
}

// The stamp of a moment in a zone utc_offset seconds ahead of UTC, worked
// out by the C library.
host::FileStamp StampAt(std::int64_t utc_seconds, std::int32_t utc_offset) {
  const std::time_t local = static_cast<std::time_t>(utc_seconds + utc_offset);
  std::tm tm{};
  gmtime_r(&local, &tm);
  return Stamp(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

TEST(HeaderTime, CountsInAZoneOfAnyOffsetAheadOfOrBehindUtc) {
  struct Zone {
    const char* name;
    std::int32_t utc_offset;
  };
  const Zone zones[] = {
      {.name = "UTC", .utc_offset = 0},
      {.name = "an hour ahead", .utc_offset = 3600},
      {.name = "five and a half hours ahead", .utc_offset = 5 * 3600 + 1800},
      {.name = "nine hours ahead", .utc_offset = kNineHours},
      {.name = "fourteen hours ahead", .utc_offset = 14 * 3600},
      {.name = "four hours behind", .utc_offset = -4 * 3600},
      {.name = "five hours behind", .utc_offset = -5 * 3600},
      {.name = "twelve hours behind", .utc_offset = -12 * 3600},
  };
  std::mt19937_64 random(11);
  for (const Zone& z : zones) {
    SCOPED_TRACE(z.name);
    // 1980 to 2099 in every zone, so no local time falls outside DOS's.
    constexpr std::int64_t kFirst = 315619200;  // 1980-01-02 UTC
    constexpr std::int64_t kLast = 4102358400;  // 2099-12-31 UTC
    for (int i = 0; i < 500; ++i) {
      const std::int64_t seconds =
          kFirst + static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(kLast - kFirst));
      const std::string digits = Text(FromValue(static_cast<std::uint64_t>(seconds))).substr(1);
      const host::FileStamp stamp = FromDigits(digits, z.utc_offset);
      ASSERT_TRUE(SameStamp(stamp, StampAt(seconds, z.utc_offset))) << seconds;
      // Back to the header's seconds, less the odd one DOS cannot keep.
      ASSERT_EQ(ToValue(StampToHeaderTime(stamp, z.utc_offset)),
                static_cast<std::uint64_t>(seconds) & ~std::uint64_t{1})
          << seconds;
    }
  }
}

TEST(HeaderTime, TheUtcDateAndTimeOfTheDigitsKeepYearsBefore1980) {
  struct Case {
    const char* digits;
    host::DosStampFields utc;
  };
  const Case cases[] = {
      {.digits = "0",
       .utc = {.year = 1970, .month = 1, .day = 1, .hour = 0, .minute = 0, .second = 0}},
      // 1972-02-29 00:00 UTC.
      {.digits = "404027600",
       .utc = {.year = 1972, .month = 2, .day = 29, .hour = 0, .minute = 0, .second = 0}},
      // 2024-12-24 14:30:46 UTC, its odd second kept.
      {.digits = "14732542626",
       .utc = {.year = 2024, .month = 12, .day = 24, .hour = 14, .minute = 30, .second = 46}},
      {.digits = "14732542627",
       .utc = {.year = 2024, .month = 12, .day = 24, .hour = 14, .minute = 30, .second = 47}},
  };
  for (const Case& c : cases) {
    const std::string digits = c.digits;
    const host::DosStampFields got = HeaderTimeToUtc(
        reinterpret_cast<const std::uint8_t*>(digits.data()), static_cast<int>(digits.size()));
    EXPECT_EQ(got.year, c.utc.year) << c.digits;
    EXPECT_EQ(got.month, c.utc.month) << c.digits;
    EXPECT_EQ(got.day, c.utc.day) << c.digits;
    EXPECT_EQ(got.hour, c.utc.hour) << c.digits;
    EXPECT_EQ(got.minute, c.utc.minute) << c.digits;
    EXPECT_EQ(got.second, c.utc.second) << c.digits;
  }
}

TEST(HeaderTime, ALocalTimeBefore1970IsStampedAtTheStartOf1980) {
  // 1970-01-01 00:00 UTC is the evening before in a zone behind UTC: no
  // count reaches it, so it is stamped as the first moment of 1970 is, in
  // 1980 like every earlier year.
  EXPECT_TRUE(SameStamp(FromDigits("0", -5 * 3600), Stamp(1980, 1, 1, 0, 0, 0)));
  EXPECT_TRUE(SameStamp(FromDigits("0", 0), Stamp(1980, 1, 1, 0, 0, 0)));
  // Five hours later it is midnight there.
  EXPECT_TRUE(SameStamp(FromDigits("43120", -5 * 3600), Stamp(1980, 1, 1, 0, 0, 0)));
  EXPECT_TRUE(SameStamp(FromDigits("43122", -5 * 3600), Stamp(1980, 1, 1, 0, 0, 2)));
}

}  // namespace
}  // namespace kvt

#include "transfer/octal_time.h"

#include <array>
#include <cstdint>

namespace kvt {

namespace {

// A 13-digit octal constant from its text.
constexpr OctalNumber Octal(const char (&text)[kOctalDigits + 1]) {
  OctalNumber n{};
  for (int i = 0; i < kOctalDigits; ++i) n[i] = static_cast<std::uint8_t>(text[i]);
  return n;
}

// The units the time is counted in.
constexpr OctalNumber kYear365 = Octal("0000170231600");
constexpr OctalNumber kYear366 = Octal("0000170502400");
constexpr OctalNumber kMonth28 = Octal("0000011165000");
constexpr OctalNumber kMonth29 = Octal("0000011435600");
constexpr OctalNumber kMonth30 = Octal("0000011706400");
constexpr OctalNumber kMonth31 = Octal("0000012157200");
constexpr OctalNumber kDay = Octal("0000000250600");
constexpr OctalNumber kHour = Octal("0000000007020");
constexpr OctalNumber kMinute = Octal("0000000000074");
constexpr OctalNumber kSecond = Octal("0000000000001");
constexpr OctalNumber kZero = Octal("0000000000000");

// The units in the order they are counted.
enum class Unit : std::uint8_t { kYears, kMonths, kDays, kHours, kMinutes, kSeconds, kDone };

// Where the counting stands. 1970 is the second year of its leap cycle;
// the fourth year of a cycle is a leap year.
struct DateCount {
  std::uint8_t leap_position = 2;
  std::uint8_t years = 0;  // since 1970
  std::uint8_t month = 1;
  std::uint8_t day = 1;
  std::uint8_t hour = 0;
  std::uint8_t minute = 0;
  std::uint8_t second = 0;
};

constexpr std::uint8_t kLeapPosition = 4;
// DOS dates count their years from 1980; the year field has 7 bits.
constexpr std::uint8_t kDosEpochYears = 10;
constexpr int kEpochYear = 1970;
constexpr int kYearFieldMask = 0x7F;
constexpr int kDigitBits = 3;
constexpr std::uint8_t kDigitMask = 0x07;

// 1972, 1976, ...: years since 1970 minus 2 divisible by 4.
bool IsLeapYear(std::uint8_t years) {
  return (years & 3) == 2;
}

const OctalNumber& MonthLength(std::uint8_t month, std::uint8_t years) {
  switch (month) {
    case 4:
    case 6:
    case 9:
    case 11:
      return kMonth30;
    case 2:
      return IsLeapYear(years) ? kMonth29 : kMonth28;
    default:
      return kMonth31;
  }
}

const OctalNumber& UnitLength(Unit unit, const DateCount& d) {
  switch (unit) {
    case Unit::kYears:
      return d.leap_position == kLeapPosition ? kYear366 : kYear365;
    case Unit::kMonths:
      return MonthLength(d.month, d.years);
    case Unit::kDays:
      return kDay;
    case Unit::kHours:
      return kHour;
    case Unit::kMinutes:
      return kMinute;
    default:
      return kSecond;
  }
}

// One more of the unit counted.
void CountUnit(Unit unit, DateCount& d) {
  switch (unit) {
    case Unit::kYears:
      ++d.years;
      d.leap_position = d.leap_position == kLeapPosition ? 1 : d.leap_position + 1;
      return;
    case Unit::kMonths:
      ++d.month;
      return;
    case Unit::kDays:
      ++d.day;
      return;
    case Unit::kHours:
      ++d.hour;
      return;
    case Unit::kMinutes:
      ++d.minute;
      return;
    default:
      ++d.second;
      return;
  }
}

Unit NextUnit(Unit unit) {
  return static_cast<Unit>(static_cast<std::uint8_t>(unit) + 1);
}

// A digit's value; the characters beyond "7" that a header may carry give
// their low three bits.
int DigitValue(std::uint8_t character) {
  return (character - '0') & kDigitMask;
}

// Runs one full adder or subtractor step a bit over the two numbers, from
// the least significant digit and within a digit from its bit of value 1,
// passing the carry (or borrow) on; leaves the final one in carry.
template <typename BitStep>
OctalNumber DigitSerial(const OctalNumber& a, const OctalNumber& b, int& carry, BitStep step) {
  OctalNumber result{};
  for (int position = kOctalDigits - 1; position >= 0; --position) {
    const int x = DigitValue(a[position]);
    const int y = DigitValue(b[position]);
    int digit = 0;
    for (int bit = 0; bit < kDigitBits; ++bit) {
      digit |= step(x >> bit & 1, y >> bit & 1, carry) << bit;
    }
    result[position] = static_cast<std::uint8_t>('0' + digit);
  }
  return result;
}

// Seconds as an octal number, three bits a digit; for the host's offset
// from UTC, which comes as a binary count.
OctalNumber FromSeconds(std::uint32_t seconds) {
  OctalNumber n{};
  for (int position = kOctalDigits - 1; position >= 0; --position) {
    n[position] = static_cast<std::uint8_t>('0' + (seconds & kDigitMask));
    seconds >>= kDigitBits;
  }
  return n;
}

// The received digits right-aligned with zeros in front.
OctalNumber FromDigits(const std::uint8_t* digits, int count) {
  if (count < 0) count = 0;
  if (count > kOctalDigits) count = kOctalDigits;
  OctalNumber time = kZero;
  for (int i = 0; i < count; ++i) time[kOctalDigits - count + i] = digits[i];
  return time;
}

// Takes away whole units, largest first, as long as they fit: the date
// and time the seconds since 1970 come to.
DateCount CountDown(OctalNumber time) {
  DateCount d;
  for (Unit unit = Unit::kYears; unit != Unit::kDone; unit = NextUnit(unit)) {
    for (;;) {
      std::uint8_t borrow = 0;
      const OctalNumber rest = OctalSubtract(time, UnitLength(unit, d), borrow);
      if (borrow != 0) break;
      time = rest;
      CountUnit(unit, d);
    }
  }
  return d;
}

// Local time from UTC: the offset added, or taken away when the zone
// stands behind UTC. A local time before 1970 cannot be counted and is
// taken as 1970's first moment.
OctalNumber ToLocal(const OctalNumber& utc, std::int32_t utc_offset) {
  if (utc_offset >= 0) return OctalAdd(utc, FromSeconds(static_cast<std::uint32_t>(utc_offset)));
  std::uint8_t borrow = 0;
  const OctalNumber local =
      OctalSubtract(utc, FromSeconds(static_cast<std::uint32_t>(-utc_offset)), borrow);
  return borrow != 0 ? kZero : local;
}

}  // namespace

OctalNumber OctalAdd(const OctalNumber& a, const OctalNumber& b) {
  int carry = 0;
  return DigitSerial(a, b, carry, [](int p, int q, int& c) {
    const int sum = p ^ q ^ c;
    c = (p & q) | (p & c) | (q & c);
    return sum;
  });
}

OctalNumber OctalSubtract(const OctalNumber& a, const OctalNumber& b, std::uint8_t& borrow) {
  int running = 0;
  const OctalNumber result = DigitSerial(a, b, running, [](int p, int q, int& c) {
    const int difference = p ^ q ^ c;
    c = ((p ^ 1) & (q | c)) | (p & q & c);
    return difference;
  });
  borrow = static_cast<std::uint8_t>(running);
  return result;
}

host::DosStampFields HeaderTimeToUtc(const std::uint8_t* digits, int count) {
  const DateCount d = CountDown(FromDigits(digits, count));
  return host::DosStampFields{.year = kEpochYear + d.years,
                              .month = d.month,
                              .day = d.day,
                              .hour = d.hour,
                              .minute = d.minute,
                              .second = d.second};
}

host::FileStamp HeaderTimeToStamp(const std::uint8_t* digits, int count, std::int32_t utc_offset) {
  const DateCount d = CountDown(ToLocal(FromDigits(digits, count), utc_offset));

  // DOS dates start in 1980: earlier years keep their month and day.
  const int year_field =
      d.years >= kDosEpochYears ? (d.years - kDosEpochYears) & kYearFieldMask : 0;
  host::FileStamp stamp;
  stamp.date = static_cast<std::uint16_t>(year_field << 9 | d.month << 5 | d.day);
  stamp.time = static_cast<std::uint16_t>(d.hour << 11 | d.minute << 5 | d.second / 2);
  return stamp;
}

OctalNumber StampToHeaderTime(host::FileStamp stamp, std::int32_t utc_offset) {
  DateCount file;
  file.years = static_cast<std::uint8_t>((stamp.date >> 9) + kDosEpochYears);
  file.month = static_cast<std::uint8_t>(stamp.date >> 5 & 0x0F);
  file.day = static_cast<std::uint8_t>(stamp.date & 0x1F);
  file.hour = static_cast<std::uint8_t>(stamp.time >> 11);
  file.minute = static_cast<std::uint8_t>(stamp.time >> 5 & 0x3F);
  file.second = static_cast<std::uint8_t>((stamp.time & 0x1F) * 2);

  // Add whole units until each count reaches the file's.
  const auto reached = [&file](Unit unit, const DateCount& d) {
    switch (unit) {
      case Unit::kYears:
        return d.years >= file.years;
      case Unit::kMonths:
        return d.month >= file.month;
      case Unit::kDays:
        return d.day >= file.day;
      case Unit::kHours:
        return d.hour >= file.hour;
      case Unit::kMinutes:
        return d.minute >= file.minute;
      default:
        return d.second >= file.second;
    }
  };
  OctalNumber time = kZero;
  DateCount d;
  for (Unit unit = Unit::kYears; unit != Unit::kDone; unit = NextUnit(unit)) {
    while (!reached(unit, d)) {
      time = OctalAdd(time, UnitLength(unit, d));
      CountUnit(unit, d);
    }
  }

  // Back to UTC. DOS files date from 1980, so this never goes below zero.
  if (utc_offset < 0) return OctalAdd(time, FromSeconds(static_cast<std::uint32_t>(-utc_offset)));
  std::uint8_t borrow = 0;
  return OctalSubtract(time, FromSeconds(static_cast<std::uint32_t>(utc_offset)), borrow);
}

}  // namespace kvt

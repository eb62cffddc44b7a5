// The time of a YMODEM header: seconds since 1 January 1970 UTC as octal
// digits, converted to and from the DOS date and time of a file by counting
// whole years, months, days, hours, minutes and seconds, with local time
// fixed at UTC + 9 hours. Arithmetic is on 13-digit octal numbers.
#pragma once

#include <array>
#include <cstdint>

#include "host/dos/dos_services.h"

namespace kvt {

inline constexpr int kOctalDigits = 13;

// 13 characters "0" to "7", most significant first.
using OctalNumber = std::array<std::uint8_t, kOctalDigits>;

OctalNumber OctalAdd(const OctalNumber& a, const OctalNumber& b);
// a - b; borrow is set to 1 when the result is negative.
OctalNumber OctalSubtract(const OctalNumber& a, const OctalNumber& b, std::uint8_t& borrow);

// The received digits (1 to 12, most significant first) as a DOS stamp in
// local time; years before 1980 are stamped in 1980 with their month and day.
host::FileStamp HeaderTimeToStamp(const std::uint8_t* digits, int count);
// A DOS stamp in local time as seconds since 1970 UTC.
OctalNumber StampToHeaderTime(host::FileStamp stamp);

}  // namespace kvt

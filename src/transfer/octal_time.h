// The time of a YMODEM header: seconds since 1 January 1970 UTC as octal
// digits, converted to and from the DOS date and time of a file by counting
// whole years, months, days, hours, minutes and seconds, with the local
// time of the file a given offset from UTC (the host's at that moment).
// Arithmetic is on 13-digit octal numbers.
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

// Returns the UTC date and time the received digits (1 to 12, most
// significant first) name, its years before 1980 as they are: the moment
// at which to ask the host how far local time stands from UTC.
host::DosStampFields HeaderTimeToUtc(const std::uint8_t* digits, int count);
// Returns the received digits as a DOS stamp in the local time that stands
// utc_offset seconds ahead of UTC (behind when negative); years before 1980
// are stamped in 1980 with their month and day, and a local time before
// 1970 as the first moment of 1970.
host::FileStamp HeaderTimeToStamp(const std::uint8_t* digits, int count, std::int32_t utc_offset);
// Returns a DOS stamp in the local time utc_offset seconds ahead of UTC as
// seconds since 1970 UTC.
OctalNumber StampToHeaderTime(host::FileStamp stamp, std::int32_t utc_offset);

}  // namespace kvt

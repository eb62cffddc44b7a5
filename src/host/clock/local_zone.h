// The host's time zone as DOS dates see it: how far the local time a file
// is dated in stands ahead of UTC at a given moment, summer time as the
// host keeps it (the TZ setting, else the system's zone).
#pragma once

#include <cstdint>
#include <ctime>

#include "host/clock/dos_time.h"

namespace kvt::host {

// The fields as the C library's broken-down time, summer time left for
// the library to find (tm_isdst -1).
std::tm FieldsToTm(const DosStampFields& f);

// Returns the seconds local time is ahead of UTC (negative when behind)
// at the moment whose local date and time the fields hold. A local time
// that summer time skips or repeats is read as the host reads it when it
// dates a file (mktime), so a stamp set and read back agrees with this.
std::int32_t UtcOffsetAtLocal(const DosStampFields& local);

// Returns the same offset at the moment whose UTC date and time the fields
// hold.
std::int32_t UtcOffsetAtUtc(const DosStampFields& utc);

}  // namespace kvt::host

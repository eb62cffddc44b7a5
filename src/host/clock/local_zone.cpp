#include "host/clock/local_zone.h"

#include <ctime>

namespace kvt::host {

std::tm FieldsToTm(const DosStampFields& f) {
  std::tm tm{};
  tm.tm_year = f.year - 1900;
  tm.tm_mon = f.month - 1;
  tm.tm_mday = f.day;
  tm.tm_hour = f.hour;
  tm.tm_min = f.minute;
  tm.tm_sec = f.second;
  tm.tm_isdst = -1;
  return tm;
}

std::int32_t UtcOffsetAtLocal(const DosStampFields& local) {
  std::tm as_local = FieldsToTm(local);
  std::tm as_utc = as_local;
  // mktime reads the fields in the local zone, timegm the same fields as
  // UTC: the difference is how far the zone stands ahead.
  const std::time_t at = mktime(&as_local);
  if (at == static_cast<std::time_t>(-1)) return 0;
  return static_cast<std::int32_t>(timegm(&as_utc) - at);
}

std::int32_t UtcOffsetAtUtc(const DosStampFields& utc) {
  std::tm fields = FieldsToTm(utc);
  const std::time_t at = timegm(&fields);
  std::tm local{};
  if (localtime_r(&at, &local) == nullptr) return 0;
  return static_cast<std::int32_t>(local.tm_gmtoff);
}

}  // namespace kvt::host

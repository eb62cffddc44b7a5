// The host's time zone set for the life of a test object and put back as
// it was after, TZ unset again where it was unset: the C library reads it
// anew at each change.
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace kvt::test {

// A few zones by their rules, so no zone files are needed: the summer time
// of Europe/Berlin and America/New_York as they keep it today.
inline constexpr char kUtcZone[] = "UTC0";
inline constexpr char kBerlinZone[] = "CET-1CEST,M3.5.0,M10.5.0/3";
inline constexpr char kNewYorkZone[] = "EST5EDT,M3.2.0,M11.1.0";
inline constexpr char kTokyoZone[] = "JST-9";

class ScopedZone {
 public:
  explicit ScopedZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~ScopedZone() {
    if (old_) {
      ::setenv("TZ", old_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }
  ScopedZone(const ScopedZone&) = delete;
  ScopedZone& operator=(const ScopedZone&) = delete;

 private:
  std::optional<std::string> old_;
};

}  // namespace kvt::test

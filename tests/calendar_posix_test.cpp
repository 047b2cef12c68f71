// Calendar cases that set the POSIX TZ variable: file times of any range in a known zone.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

#include "base/calendar.h"
#include "platform/clock.h"

namespace qm {
namespace {

// Runs the body with the local time zone set to `tz` (UTC by default), so that seconds map to
// known dates.
class UtcZone {
 public:
  explicit UtcZone(const char* tz = "UTC0") {
    const char* old = std::getenv("TZ");
    hadTz_ = old != nullptr;
    if (hadTz_) oldTz_ = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~UtcZone() {
    if (hadTz_) {
      setenv("TZ", oldTz_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  bool hadTz_ = false;
  std::string oldTz_;
};

int64_t UnixDay(int year, int month, int day) {
  return DaysFromCivil(year, month, day) - DaysFromCivil(1970, 1, 1);
}

// A file time as the file system hands it over (seconds since 1970 UTC, any 64-bit value: tmpfs
// and btrfs store them) becomes a valid DOS value: before 1980 the first, after 2107 the last.
TEST(Calendar, FileTimesOfAnyRangeClampToTheDosForm) {
  UtcZone utc;
  const uint32_t first = PackDos({1980, 1, 1, 0, 0, 0, 0});
  const uint32_t last = PackDos({2107, 12, 31, 23, 59, 58, 0});
  // Day numbers of years the calendar cannot name, reached in whole 400-year cycles.
  const int64_t kCycle = 146097;
  const int64_t yearIntMax = UnixDay(INT_MAX, 1, 1);                             // 2147483647-01-01
  const int64_t pastIntMax = yearIntMax + 365;                                   // 2147483648-01-01
  const int64_t lastTmYear = UnixDay(INT_MAX - 2100, 1, 1) + 10 * kCycle + 365;  // 2147485548
  const struct {
    int64_t seconds;
    uint32_t dos;
  } cases[] = {
      {INT64_MIN, first},
      {INT64_MIN + 1, first},
      {UnixDay(INT_MIN + 1, 1, 1) * 86400, first},
      {-1, first},
      {UnixDay(1980, 1, 1) * 86400 - 1, first},
      {UnixDay(1980, 1, 1) * 86400, first},
      {UnixDay(1980, 1, 1) * 86400 + 2, first + 1},
      {UnixDay(2009, 3, 1) * 86400 + 36933, PackDos({2009, 3, 1, 10, 15, 32, 0})},
      {UnixDay(2108, 1, 1) * 86400 - 2, last},
      {UnixDay(2108, 1, 1) * 86400, last},
      {UnixDay(9999, 12, 31) * 86400 + 86399, last},
      {UnixDay(10000, 1, 1) * 86400, last},
      {pastIntMax * 86400 - 1, last},  // last second of year 2147483647
      {pastIntMax * 86400, last},      // year 2147483648: tm_year + 1900 no longer fits an int
      {(yearIntMax + kCycle) * 86400, last},
      {lastTmYear * 86400 - 1, last},  // the last second the C library still converts
      {lastTmYear * 86400, last},
      {INT64_MAX - 1, last},
      {INT64_MAX, last},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PackDosClamped(LocalCivil(c.seconds)), c.dos) << c.seconds;
  }
}

// File times are converted by each day's offset, kept from one conversion to the next: they
// must still read as the C library reads them across the changes to and from summer time, on
// days whose offset changes, and after the zone itself changes.
TEST(Calendar, LocalTimesFollowSummerTimeAndZoneChanges) {
  auto library = [](int64_t seconds) {
    const time_t t = static_cast<time_t>(seconds);
    struct tm tm {};
    localtime_r(&t, &tm);
    return CivilTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                     tm.tm_min,         tm.tm_sec,     0};
  };
  const int64_t spring = UnixDay(2021, 3, 27) * 86400;   // summer time starts on the 28th
  const int64_t autumn = UnixDay(2021, 10, 30) * 86400;  // and ends on the 31st
  for (const char* zone :
       {"CET-1CEST,M3.5.0,M10.5.0/3", "EST5EDT,M3.2.0,M11.1.0", "UTC0", "<+0530>-5:30"}) {
    UtcZone z(zone);
    for (int64_t start :
         {spring, autumn, UnixDay(2021, 3, 13) * 86400, UnixDay(2021, 11, 6) * 86400}) {
      for (int64_t s = start; s < start + 3 * 86400; s += 599) {
        EXPECT_EQ(LocalCivil(s), library(s)) << zone << " " << s;
      }
    }
  }
}

}  // namespace
}  // namespace qm

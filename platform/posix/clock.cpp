// The machine's local time, through the C library's time-zone conversion. A scan converts
// millions of file times, so each day's UTC offset (and date) is asked of the library once and
// kept while the offset holds for the whole day and the library's zone stays the one its last
// tzset found.
#include "platform/clock.h"

#include <cstdint>
#include <ctime>

#include "base/calendar.h"

namespace qm {
namespace {

CivilTime LibraryLocalCivil(int64_t unixSeconds, int64_t nanoseconds) {
  const time_t secs = static_cast<time_t>(unixSeconds);
  struct tm tm {};
  if (localtime_r(&secs, &tm) == nullptr) {
    // Beyond what the C library can convert: the nearest end of the calendar.
    return ClampedCivil(unixSeconds < 0 ? INT64_MIN : INT64_MAX, 1, 1, 0, 0, 0, 0);
  }
  // tm_year + 1900 overflows an int for the far-future times tmpfs and btrfs can store.
  return ClampedCivil(int64_t{tm.tm_year} + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                      tm.tm_sec > 59 ? 59 : tm.tm_sec, static_cast<int>(nanoseconds / 1'000'000));
}

// The years where cached offsets are used; times outside go to the library every time.
constexpr int64_t kCacheFrom = -2208988800;  // 1900-01-01 UTC
constexpr int64_t kCacheTo = 7258118400;     // 2200-01-01 UTC
constexpr int64_t kDay = 86400;

int64_t FloorDiv(int64_t a, int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// The offset of local time from UTC over one UTC day, when one offset holds for all of it (the
// library's answer for the day's first and last second agrees with plain arithmetic), and the
// dates of the two local days the UTC day falls on.
struct DayOffset {
  int64_t day = INT64_MIN;
  int64_t offset = 0;
  bool usable = false;
  int64_t localDay = 0;
  CivilTime dates[2];
};

CivilTime ByOffset(int64_t unixSeconds, const DayOffset& d, int64_t nanoseconds) {
  const int64_t local = unixSeconds + d.offset;
  const int64_t days = FloorDiv(local, kDay);
  const int64_t secs = local - days * kDay;
  CivilTime t = days == d.localDay       ? d.dates[0]
                : days == d.localDay + 1 ? d.dates[1]
                                         : CivilFromDays(DaysFromCivil(1970, 1, 1) + days);
  t.hour = static_cast<int>(secs / 3600);
  t.minute = static_cast<int>(secs / 60 % 60);
  t.second = static_cast<int>(secs % 60);
  t.millisecond = static_cast<int>(nanoseconds / 1'000'000);
  return t;
}

class OffsetCache {
 public:
  // Forgets everything once the library's zone is no longer the one the offsets were found
  // under (a tzset after TZ changed; localtime_r itself reads TZ only once).
  void Check() {
    const Zone now{tzname[0], tzname[1], timezone, daylight};
    if (now == zone_) return;
    zone_ = now;
    for (DayOffset& d : days_) d = DayOffset{};
  }
  const DayOffset& For(int64_t day) {
    DayOffset& d = days_[static_cast<uint64_t>(day) % kSlots];
    if (d.day == day) return d;
    d.day = day;
    d.usable = false;
    const int64_t first = day * kDay;
    const int64_t last = first + kDay - 1;
    const time_t firstSecs = static_cast<time_t>(first);
    struct tm tm {};
    if (localtime_r(&firstSecs, &tm) == nullptr) return d;
    d.offset = tm.tm_gmtoff;
    d.localDay = FloorDiv(first + d.offset, kDay);
    d.dates[0] = CivilFromDays(DaysFromCivil(1970, 1, 1) + d.localDay);
    d.dates[1] = CivilFromDays(DaysFromCivil(1970, 1, 1) + d.localDay + 1);
    d.usable = ByOffset(first, d, 0) == LibraryLocalCivil(first, 0) &&
               ByOffset(last, d, 0) == LibraryLocalCivil(last, 0);
    return d;
  }

 private:
  struct Zone {
    const char* names[2] = {nullptr, nullptr};
    long west = 0;
    int dst = 0;
    bool operator==(const Zone&) const = default;
  };
  static constexpr size_t kSlots = 64;
  Zone zone_;
  DayOffset days_[kSlots];
};

}  // namespace

CivilTime LocalCivil(int64_t unixSeconds, int64_t nanoseconds) {
  if (unixSeconds < kCacheFrom || unixSeconds >= kCacheTo) {
    return LibraryLocalCivil(unixSeconds, nanoseconds);
  }
  // One cache per thread: the scan's workers convert side by side.
  thread_local OffsetCache cache;
  cache.Check();
  const DayOffset& d = cache.For(FloorDiv(unixSeconds, kDay));
  return d.usable ? ByOffset(unixSeconds, d, nanoseconds)
                  : LibraryLocalCivil(unixSeconds, nanoseconds);
}

TDateTime SystemClock::Now() {
  struct timespec ts {};
  clock_gettime(CLOCK_REALTIME, &ts);
  return ToDateTime(LocalCivil(ts.tv_sec, ts.tv_nsec));
}

}  // namespace qm

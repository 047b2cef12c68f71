// Local time by the rules of each time's own year. FileTimeToLocalFileTime applies today's
// offset to every time, and Wine lacks SystemTimeToTzSpecificLocalTimeEx, so the year's rules
// come from GetTimeZoneInformationForYear (the dynamic zone, year by year) and the conversion
// from SystemTimeToTzSpecificLocalTime.
#include "platform/win32/local_time.h"

namespace qm {
namespace {

// The zone's rules for one year, kept per thread: a scan converts millions of times of few
// years, and asking costs a registry read.
bool RulesFor(WORD year, TIME_ZONE_INFORMATION& out) {
  thread_local WORD cachedYear = 0;
  thread_local TIME_ZONE_INFORMATION cached{};
  if (cachedYear != year) {
    if (!GetTimeZoneInformationForYear(year, nullptr, &cached) &&
        GetTimeZoneInformation(&cached) == TIME_ZONE_ID_INVALID) {
      cachedYear = 0;
      return false;
    }
    cachedYear = year;
  }
  out = cached;
  return true;
}

}  // namespace

bool LocalTimeOf(const FILETIME& utc, SYSTEMTIME& local) {
  SYSTEMTIME st{};
  if (!FileTimeToSystemTime(&utc, &st)) return false;
  TIME_ZONE_INFORMATION rules{};
  return RulesFor(st.wYear, rules) && SystemTimeToTzSpecificLocalTime(&rules, &st, &local);
}

}  // namespace qm

// Local time by the rules of each time's own year. FileTimeToLocalFileTime applies today's
// offset to every time, and Wine lacks SystemTimeToTzSpecificLocalTimeEx, so the year's rules
// come from GetTimeZoneInformationForYear (the dynamic zone, year by year) and the conversion
// from SystemTimeToTzSpecificLocalTime.
#include "platform/win32/local_time.h"

namespace qm {
namespace {

// The zone's rules for the last few years asked for: a scan converts millions of times of few
// years, and asking costs a registry read. Kept under a slim lock, not per thread: the emulated
// thread-local storage of winpthreads can spin for ever under Wine.
SRWLOCK gLock = SRWLOCK_INIT;
struct Kept {
  WORD year = 0;
  TIME_ZONE_INFORMATION rules{};
};
Kept gKept[16];
size_t gNext = 0;

bool RulesFor(WORD year, TIME_ZONE_INFORMATION& out) {
  AcquireSRWLockShared(&gLock);
  bool found = false;
  for (const Kept& k : gKept) {
    if (k.year == year) {
      out = k.rules;
      found = true;
      break;
    }
  }
  ReleaseSRWLockShared(&gLock);
  if (found) return true;
  if (!GetTimeZoneInformationForYear(year, nullptr, &out) &&
      GetTimeZoneInformation(&out) == TIME_ZONE_ID_INVALID) {
    return false;
  }
  AcquireSRWLockExclusive(&gLock);
  gKept[gNext] = Kept{year, out};
  gNext = (gNext + 1) % (sizeof gKept / sizeof gKept[0]);
  ReleaseSRWLockExclusive(&gLock);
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

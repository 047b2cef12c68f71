// Test files dated by local time: the UTC file time of a local time, by the zone's rules for
// that date (the inverse of what the scan reads times with).
#pragma once

#include <windows.h>

namespace qm {

inline bool UtcOfLocalTime(const SYSTEMTIME& local, FILETIME& utc) {
  TIME_ZONE_INFORMATION rules{};
  SYSTEMTIME st{};
  return GetTimeZoneInformationForYear(local.wYear, nullptr, &rules) &&
         TzSpecificLocalTimeToSystemTime(&rules, &local, &st) && SystemTimeToFileTime(&st, &utc);
}

}  // namespace qm

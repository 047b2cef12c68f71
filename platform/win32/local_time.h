// UTC times into local time by the time zone's rules for their own date, as localtime_r does on
// POSIX: a summer time keeps the summer offset when read in winter, and the other way round.
#pragma once

#include <windows.h>

namespace qm {

// False beyond what the system converts (past year 30827).
bool LocalTimeOf(const FILETIME& utc, SYSTEMTIME& local);

}  // namespace qm

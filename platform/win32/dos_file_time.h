// A file's time as the listing keeps it: local time in DOS date-time, packed by our own code.
#pragma once

#include <windows.h>

#include <cstdint>

namespace qm {

// The local DOS date-time of a UTC file time (by the zone's rules for its date), clamped to
// 1980-01-01 00:00:00 .. 2107-12-31 23:59:58 as on every system. FileTimeToDosDateTime is not
// asked: it is not trusted with the range (Wine's wraps a year past 2107 round to 1980 on).
uint32_t DosDateOf(const FILETIME& utc);

}  // namespace qm

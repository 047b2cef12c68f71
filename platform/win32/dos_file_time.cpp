// File times into DOS date-time; see the header.
#include "platform/win32/dos_file_time.h"

#include "base/calendar.h"
#include "platform/win32/local_time.h"

namespace qm {

uint32_t DosDateOf(const FILETIME& utc) {
  SYSTEMTIME st{};
  if (LocalTimeOf(utc, st)) {
    return PackDosClamped(ClampedCivil(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute,
                                       st.wSecond, st.wMilliseconds));
  }
  // Beyond what the calls convert (past year 30827): the nearest end of the range.
  const bool late = utc.dwHighDateTime >= 0x01A8E79F;  // from about 1980 on
  return PackDosClamped(ClampedCivil(late ? INT64_MAX : INT64_MIN, 1, 1, 0, 0, 0, 0));
}

}  // namespace qm

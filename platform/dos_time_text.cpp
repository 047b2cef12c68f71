// Formatting of packed DOS date-times; the packed value is local time already, so no zone shift.
#include "platform/dos_time_text.h"

#include <cstdio>

#include "base/calendar.h"
#include "platform/date_separators.h"

namespace qm {
namespace {

std::string Describe(uint32_t dos) {
  char text[48];
  std::snprintf(text, sizeof text, "no valid date in DOS date-time 0x%08X", dos);
  return text;
}

}  // namespace

InvalidDosDate::InvalidDosDate(uint32_t dos) : std::runtime_error(Describe(dos)) {}

void AppendDosMinute(std::string& out, uint32_t dos) {
  CivilTime t;
  if (!UnpackDos(dos, t)) throw InvalidDosDate(dos);
  out += FormatDate(t);
  out += ' ';
  AppendTwoDigits(out, t.hour);
  out += SystemSeparators().time;
  AppendTwoDigits(out, t.minute);
}

size_t DosMinuteWidth() {
  std::string text;
  AppendDosMinute(text, 0x21 << 16);  // 1980-01-01 00:00
  size_t width = 0;
  for (const char c : text) width += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return width;
}

}  // namespace qm

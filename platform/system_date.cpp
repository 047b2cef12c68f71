// Dates in the system's own separators, over the calendar's formatting.
#include "platform/date_separators.h"

namespace qm {

std::string FormatDate(const CivilTime& t) {
  return FormatDate(t, SystemSeparators().date);
}

bool ParseDate(const std::string& text, CivilTime& out) {
  return ParseDate(text, out, SystemSeparators().date);
}

}  // namespace qm

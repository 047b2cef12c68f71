// The separators of every date and time the program writes or reads back: the user's settings
// where the system has them (Windows), "/" and ":" elsewhere.
#pragma once

#include <string>

#include "base/calendar.h"

namespace qm {

struct DateTimeSeparators {
  std::string date = "/";  // UTF-8, one character or more, as the settings give it
  std::string time = ":";
};

// Read once, at first use.
const DateTimeSeparators& SystemSeparators();

// "yyyy/mm/dd" of a date, with the system's date separator in place of "/".
std::string FormatDate(const CivilTime& t);
// Reads what FormatDate writes; false when the text is no such date.
bool ParseDate(const std::string& text, CivilTime& out);

}  // namespace qm

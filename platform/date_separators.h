// The separators of every date and time the program writes or reads back: the user's settings
// where the system has them (Windows), "/" and ":" elsewhere.
#pragma once

#include <string>

namespace qm {

struct DateTimeSeparators {
  std::string date = "/";  // UTF-8, one character or more, as the settings give it
  std::string time = ":";
};

// Read once, at first use.
const DateTimeSeparators& SystemSeparators();

}  // namespace qm

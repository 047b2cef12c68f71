// POSIX has no setting for date and time separators: the defaults.
#include "platform/date_separators.h"

namespace qm {

const DateTimeSeparators& SystemSeparators() {
  static const DateTimeSeparators separators;
  return separators;
}

}  // namespace qm

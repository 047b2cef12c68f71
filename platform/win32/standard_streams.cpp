// On Windows a missing standard handle is never handed to the next file opened, so nothing is
// to be done for it; the console's code page is set to UTF-8 for the run.
#include "platform/standard_streams.h"

#include <windows.h>

namespace qm {

void OpenClosedStandardStreams() {}

Utf8Console::Utf8Console() {
  const UINT current = GetConsoleOutputCP();  // 0 without a console
  if (current != 0 && current != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) previous_ = current;
}

Utf8Console::~Utf8Console() {
  if (previous_ != 0) SetConsoleOutputCP(previous_);
}

}  // namespace qm

// The text conversions of the Win32 calls, for the window's code.
#pragma once

#include "platform/win32/wide.h"

namespace qm::win32 {

using qm::Narrow;
using qm::Wide;

}  // namespace qm::win32

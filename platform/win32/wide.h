// The program's UTF-8 text as the UTF-16 of the Win32 calls, and back.
#pragma once

#include <string>
#include <string_view>

#include "base/utf16.h"

namespace qm {

inline std::wstring Wide(std::string_view utf8) {
  const std::u16string u = Utf8ToUtf16(utf8);
  return std::wstring(u.begin(), u.end());
}

inline std::string Narrow(std::wstring_view wide) {
  return Utf16ToUtf8(std::u16string(wide.begin(), wide.end()));
}

}  // namespace qm

// The user's date and time separators from the user's locale (the regional settings).
#include "platform/date_separators.h"

#include <windows.h>

#include "base/utf16.h"

namespace qm {
namespace {

// The locale's text for `type`; `fallback` where it has none, or one a date could not be read
// back with (a digit in it).
std::string LocaleText(LCTYPE type, const char* fallback) {
  wchar_t text[16] = {};
  if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, text, 16) <= 1) return fallback;
  std::string utf8 = Utf16ToUtf8(reinterpret_cast<const char16_t*>(text));
  for (const char c : utf8) {
    if ((c >= '0' && c <= '9') || (c >= 0 && c < 0x20)) return fallback;
  }
  return utf8;
}

}  // namespace

const DateTimeSeparators& SystemSeparators() {
  static const DateTimeSeparators separators{LocaleText(LOCALE_SDATE, "/"),
                                             LocaleText(LOCALE_STIME, ":")};
  return separators;
}

}  // namespace qm

// On Windows a missing standard handle is never handed to the next file opened, so nothing is
// to be done for it. Text goes to a console as UTF-16, to a redirected stream in the code page
// `type`, PowerShell 5.1 and the console itself read it with.
#include "platform/standard_streams.h"

#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "base/utf16.h"

namespace qm {
namespace {

// The bytes of `wide` in code page `page`; false where the page lacks a character of it (or
// takes no such check).
bool InCodePage(UINT page, const wchar_t* wide, int size, std::string& out) {
  BOOL lacking = FALSE;
  const int n =
      WideCharToMultiByte(page, WC_NO_BEST_FIT_CHARS, wide, size, nullptr, 0, nullptr, &lacking);
  if (n <= 0 || lacking) return false;
  out.resize(n);
  WideCharToMultiByte(page, WC_NO_BEST_FIT_CHARS, wide, size, out.data(), n, nullptr, &lacking);
  return !lacking;
}

// The text in `page`, each character the page lacks as \u{HEX}. Whole first: most lines hold
// none.
std::string Encode(UINT page, std::string_view utf8) {
  const std::u16string utf16 = Utf8ToUtf16(utf8);
  const wchar_t* wide = reinterpret_cast<const wchar_t*>(utf16.data());
  std::string out;
  if (utf16.empty() || InCodePage(page, wide, static_cast<int>(utf16.size()), out)) return out;
  // A page that takes no such check (UTF-7, ISO-2022): UTF-8 as it is.
  if (!InCodePage(page, L"a", 1, out)) return std::string(utf8);
  out.clear();
  std::string bytes;
  for (size_t i = 0; i < utf16.size();) {
    const bool pair = utf16[i] >= 0xD800 && utf16[i] < 0xDC00 && i + 1 < utf16.size() &&
                      utf16[i + 1] >= 0xDC00 && utf16[i + 1] < 0xE000;
    const int units = pair ? 2 : 1;
    if (InCodePage(page, wide + i, units, bytes)) {
      out += bytes;
    } else {
      const unsigned cp =
          pair ? 0x10000 + ((utf16[i] - 0xD800u) << 10) + (utf16[i + 1] - 0xDC00u) : utf16[i];
      char escape[16];
      std::snprintf(escape, sizeof escape, "\\u{%X}", cp);
      out += escape;
    }
    i += units;
  }
  return out;
}

}  // namespace

void OpenClosedStandardStreams() {}

void WriteText(FILE* stream, std::string_view utf8) {
  if (stream != stdout && stream != stderr) {
    std::fwrite(utf8.data(), 1, utf8.size(), stream);
    return;
  }
  const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  if (h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode)) {
    std::fflush(stream);
    const std::u16string utf16 = Utf8ToUtf16(utf8);
    DWORD written = 0;
    for (size_t at = 0; at < utf16.size(); at += written) {
      // A console takes a limited amount per call.
      const DWORD n = static_cast<DWORD>(std::min<size_t>(utf16.size() - at, 8192));
      if (!WriteConsoleW(h, utf16.data() + at, n, &written, nullptr) || written == 0) return;
    }
    return;
  }
  UINT page = GetConsoleOutputCP();  // 0 without a console
  if (page == 0) page = GetACP();
  if (page == CP_UTF8) {
    std::fwrite(utf8.data(), 1, utf8.size(), stream);
  } else {
    const std::string bytes = Encode(page, utf8);
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
  }
}

}  // namespace qm

// One escaping walk for both outputs; what a character from U+0080 on becomes is the caller's.
#include "base/text.h"

#include <cstdint>
#include <cstdio>

#include "base/path_separator.h"

namespace qm {
namespace {

// Length of the valid UTF-8 sequence at the start of `s` and its code point; 0 when invalid.
size_t DecodeUtf8(std::string_view s, uint32_t& cp) {
  const auto b = [&s](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c = b(0);
  size_t len;
  uint32_t min;
  if (c < 0x80) {
    cp = c;
    return 1;
  } else if ((c & 0xE0) == 0xC0) {
    len = 2, cp = c & 0x1F, min = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3, cp = c & 0x0F, min = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4, cp = c & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (s.size() < len) return 0;
  for (size_t i = 1; i < len; ++i) {
    if ((b(i) & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (b(i) & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

// The escapes both outputs share: a control character other than tab and a byte that is not
// valid UTF-8 as \x{HH}, a backslash as \\ (see AppendBackslashes). Every valid character from
// U+0080 on goes to `character` with its code point and UTF-8 bytes.
// Appends one character at `i` (never a backslash) as it is or as its escape, and returns the
// index after it.
template <typename Character>
size_t AppendOne(std::string_view utf8, size_t i, std::string& out, Character& character) {
  const unsigned char c = static_cast<unsigned char>(utf8[i]);
  char escape[16];
  if ((c < 0x20 && c != '\t') || c == 0x7F) {
    // A line end or other control inside a name must not split or fake a line, nor drive a
    // terminal.
    std::snprintf(escape, sizeof escape, "\\x{%02X}", c);
    out += escape;
    return i + 1;
  }
  if (c < 0x80) {
    out += static_cast<char>(c);
    return i + 1;
  }
  uint32_t cp = 0;
  const size_t len = DecodeUtf8(utf8.substr(i), cp);
  if (len == 0) {
    std::snprintf(escape, sizeof escape, "\\x{%02X}", c);
    out += escape;
    return i + 1;
  }
  character(cp, utf8.substr(i, len), out);
  return i + len;
}

// The escapes both outputs share: a control character other than tab and a byte that is not
// valid UTF-8 as \x{HH}, a backslash as \\. Every valid character from U+0080 on goes to
// `character` with its code point and UTF-8 bytes.
//
// Where the backslash is only a character (POSIX) each is doubled, so no name can pose as an
// escape. Where it separates paths (Windows) it stays single, as every path shows it, and a run
// is doubled where an escape or the letters of one ("x{", "u{") follow: a real escape then comes
// after an odd run and the letters of one after an even run, so the name "é" never reads as the
// name "u{E9}".
template <typename Character>
std::string Escape(std::string_view utf8, Character character) {
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    if (utf8[i] != '\\') {
      i = AppendOne(utf8, i, out, character);
      continue;
    }
    size_t end = i;
    while (end < utf8.size() && utf8[end] == '\\') ++end;
    const size_t run = end - i;
    const size_t at = out.size();
    out.append(run, '\\');
    i = end;
    bool doubled = kPathSeparator != '\\';
    if (i < utf8.size()) {
      doubled = doubled ||
                (i + 1 < utf8.size() && utf8[i + 1] == '{' && (utf8[i] == 'x' || utf8[i] == 'u'));
      // What follows a run is no backslash: it came out as an escape if it starts with one.
      i = AppendOne(utf8, i, out, character);
      doubled = doubled || out[at + run] == '\\';
    }
    if (doubled) out.insert(at, run, '\\');
  }
  return out;
}

}  // namespace

void AppendCodePoint(uint32_t cp, std::string& out) {
  char escape[16];
  std::snprintf(escape, sizeof escape, "\\u{%X}", cp);
  out += escape;
}

std::string EscapeText(std::string_view utf8, CharacterWriter character) {
  return Escape(utf8, character);
}

std::string EscapeForConsole(std::string_view utf8) {
  return Escape(utf8, [](uint32_t cp, std::string_view bytes, std::string& out) {
    // U+0080..U+009F are controls too: a terminal may take U+009B as the start of a sequence.
    if (cp <= 0x9F) {
      AppendCodePoint(cp, out);
    } else {
      out += bytes;
    }
  });
}

}  // namespace qm

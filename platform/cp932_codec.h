// The system's code page 932 converter, one character at a time (iconv on Linux,
// WideCharToMultiByte on Windows), and the log's text made of it with the shared escapes.
#pragma once

#include <string>
#include <string_view>

namespace qm {

// The code page 932 bytes of one character given as its UTF-8 bytes, or empty when the
// character has none that read back as itself (no best-fit substitutes).
std::string Cp932Bytes(std::string_view utf8);

// Every character code page 932 holds (and reads back as the same character) becomes its
// bytes; anything else stays visible and distinct as \u{HEX}, with the escapes of EscapeText
// (base/text.h) for invalid bytes, controls and backslashes.
std::string EncodeCp932(std::string_view utf8);

}  // namespace qm

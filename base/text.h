// The program's UTF-8 text made safe for its outputs: one escaping walk for the log's code page
// 932 (platform/cp932_codec.h) and the console's UTF-8, with the same visible escapes for what
// either must not carry raw.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

// Writes one valid character from U+0080 on (its code point and UTF-8 bytes) to `out`.
using CharacterWriter = void (*)(uint32_t cp, std::string_view utf8, std::string& out);

// `utf8` with every character from U+0080 on as `character` writes it, and the escapes both
// outputs share: a byte that is not valid UTF-8 and a control character other than tab (a line
// end in a name, say) as \x{HH}, and a backslash itself as \\ so that no name can pose as an
// escape. Where "\" is the path separator (Windows) it stays single unless an escape or the
// letters of one follow.
std::string EscapeText(std::string_view utf8, CharacterWriter character);

// Appends the visible escape \u{HEX} of a code point.
void AppendCodePoint(uint32_t cp, std::string& out);

// The console's text: UTF-8 as it is (Japanese included), with the same escapes for control
// characters, invalid bytes and backslashes, and U+0080..U+009F (controls) as \u{HEX}, so a
// name cannot retitle or redraw the terminal.
std::string EscapeForConsole(std::string_view utf8);

}  // namespace qm

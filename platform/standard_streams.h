// Standard input, output and error as the program expects to find them: open descriptors, and
// text written in the form the console, file or pipe behind them reads.
#pragma once

#include <cstdio>
#include <string_view>

namespace qm {

// Points each of descriptors 0, 1 and 2 that is closed at /dev/null. Run first thing in main:
// otherwise the next file opened (the run log) takes the lowest free number and the console's
// own output lands inside it.
void OpenClosedStandardStreams();

// Writes UTF-8 text to `stream` as its reader takes it. On POSIX it goes as it is (a terminal
// takes UTF-8). On Windows the standard output and error reach a console through WriteConsoleW,
// and a file or pipe in the console's output code page (the ANSI code page where the program has
// no console); a character the code page lacks becomes \u{HEX}. Other streams take UTF-8.
void WriteText(FILE* stream, std::string_view utf8);

}  // namespace qm

// Reads a run log back for tests: decoded from code page 932, split at CR LF, stamps removed.
#pragma once

#include <string>
#include <vector>

namespace qm::test {

// Each line without its time stamp; a line whose stamp is malformed is returned as "BAD:"+line.
std::vector<std::string> LogLines(const std::string& path);
// UTF-8 of code page 932 bytes; "UNDECODABLE" for bytes that are not code page 932.
std::string DecodeCp932(const std::string& bytes);
// Text as a log line shows it once read back: escapes (of a backslash, say) included.
std::string AsLogged(const std::string& text);

}  // namespace qm::test

// Paths Windows takes at any length: the \\?\ form of a full path.
#pragma once

#include <string>

namespace qm {

// Absolute, with \\?\ (or \\?\UNC\) in front; a path already in that form stays as it is.
std::wstring LongPath(const std::string& utf8);

// The path as given while the plain form works (device names such as NUL keep their meaning),
// the \\?\ form once it is too long for the plain one.
std::wstring PathForOpen(const std::string& utf8);

}  // namespace qm

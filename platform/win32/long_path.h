// Paths Windows takes at any length: the \\?\ form of a full path.
#pragma once

#include <string>

namespace qm {

// Absolute, with \\?\ (or \\?\UNC\) in front; a path already in that form stays as it is.
std::wstring LongPath(const std::string& utf8);

// The folder that the search pattern "path\*.*" names, as a full \\?\ path: the path is
// resolved with its separator appended, so blanks that end its last name stay (the bare name
// would lose them) and a bare drive ("Q:") is the drive's root, not its current folder. No
// trailing separator but on a root. A path in \\?\ form stays as given.
std::wstring SearchedFolder(const std::string& utf8);

// The path as given while the plain form works (device names such as NUL keep their meaning),
// the \\?\ form once it is too long for the plain one.
std::wstring PathForOpen(const std::string& utf8);

}  // namespace qm

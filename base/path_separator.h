// The character full paths are joined with on this system.
#pragma once

namespace qm {

#ifdef _WIN32
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

}  // namespace qm

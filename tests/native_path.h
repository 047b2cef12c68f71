// Test paths are written with "/" between names; Native gives them the system's separator, so
// one expectation holds on POSIX and on Windows alike.
#pragma once

#include <algorithm>
#include <string>

#include "tree/entry_list.h"

namespace qm::test {

inline std::string Native(std::string path) {
  std::replace(path.begin(), path.end(), '/', kPathSeparator);
  return path;
}

}  // namespace qm::test

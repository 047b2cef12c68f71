// The machine's floor for a run: a bare walker making only the system calls a run needs per
// entry (getdents64 and fstatat; for a cleanup also unlinkat for each old file and rmdir for
// each folder left empty) on several threads, and nothing else.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>

namespace qm::bench {

struct FloorCount {
  size_t entries = 0;  // below the root
  size_t removed = 0;  // files and folders
};

// Walks everything below `root`; with `cleanup`, removes the files last written before
// `cutoff` and then every folder below the root that is left empty.
FloorCount FloorWalk(const std::string& root, time_t cutoff, bool cleanup, unsigned threads);

}  // namespace qm::bench

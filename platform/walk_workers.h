// How many workers a walk over a file system gets: the user's setting, the machine's cores, the
// file system's nature and the folder handle budget.
#pragma once

#include "platform/fs.h"

namespace qm {

// How many workers a scan or an automatic pass uses: QUILLMOOR_THREADS when it holds a whole
// number from 1 up (1 keeps all work on one thread, for a share that takes one call at a time
// best), otherwise a count from the machine's cores, or one in a process whose address space
// is limited. Never more than 64.
unsigned SystemWorkerCount();
// The workers for one walk over `fs`: `requested` (0: SystemWorkerCount()), but one when the
// file system takes one call at a time, and never so many that the folder handle budget would
// leave a worker fewer than two handles.
unsigned WorkersFor(const FileSystem& fs, unsigned requested);

// The removal workers of an automatic pass: a fixed count where `requested` or
// QUILLMOOR_THREADS gives one (or the file system takes one call at a time), otherwise found
// while the pass runs (WorkerRamp), up to `most`.
struct RemovalPlan {
  unsigned most = 1;
  bool adaptive = false;
};
RemovalPlan RemovalWorkersFor(const FileSystem& fs, unsigned requested);

}  // namespace qm

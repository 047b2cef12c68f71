// The worker count of a walk; see the header.
#include "platform/walk_workers.h"

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <cstdlib>
#include <thread>

#include "platform/handle_budget.h"

namespace qm {

namespace {

// QUILLMOOR_THREADS as a count, 0 when it holds none.
unsigned ThreadsSetting() {
  constexpr unsigned kMost = 64;
  const char* text = std::getenv("QUILLMOOR_THREADS");
  if (text != nullptr && *text >= '0' && *text <= '9') {
    char* end = nullptr;
    const unsigned long n = std::strtoul(text, &end, 10);
    if (*end == 0 && n >= 1) return n > kMost ? kMost : static_cast<unsigned>(n);
  }
  return 0;
}

bool AddressSpaceLimited() {
#ifndef _WIN32
  // Each worker's stack and allocator arena take address space that a process held to a
  // little of it needs for the tree itself.
  struct rlimit space {};
  if (getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY) return true;
#endif
  return false;
}

}  // namespace

unsigned SystemWorkerCount() {
  if (const unsigned set = ThreadsSetting()) return set;
  if (AddressSpaceLimited()) return 1;
  // The work waits on the disk or the network more than it computes: twice the cores, at
  // least 8, keeps several calls under way even on a small machine.
  const unsigned cores = std::thread::hardware_concurrency();
  const unsigned n = cores * 2 < 8 ? 8 : cores * 2;
  return n > 16 ? 16 : n;
}

unsigned WorkersFor(const FileSystem& fs, unsigned requested) {
  if (!fs.TakesConcurrentCalls()) return 1;
  unsigned n = requested == 0 ? SystemWorkerCount() : requested;
  const size_t pairs = FolderHandleBudget() / 2;
  if (n > pairs) n = static_cast<unsigned>(pairs);
  return n < 1 ? 1 : n;
}

RemovalPlan RemovalWorkersFor(const FileSystem& fs, unsigned requested) {
  RemovalPlan plan;
  if (requested != 0 || ThreadsSetting() != 0 || !fs.TakesConcurrentCalls() ||
      AddressSpaceLimited()) {
    plan.most = WorkersFor(fs, requested);
    return plan;
  }
  // Each worker that takes part keeps a byte per entry for its folder handles; 16 is where a
  // disk that waits on every removal still gains and that stays small beside the tree.
  plan.most = WorkersFor(fs, 16);
  plan.adaptive = plan.most > 1;
  return plan;
}

}  // namespace qm

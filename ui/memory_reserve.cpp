// Memory kept back for the failure path; see the header.
#include "ui/memory_reserve.h"

#include <new>

namespace qm {

void MemoryReserve::Take() noexcept {
  if (!block_) block_.reset(new (std::nothrow) char[kBytes]);
}

}  // namespace qm

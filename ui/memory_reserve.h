// Memory kept back for the failure path of a run: when a scan or a pass runs out of memory,
// what it leaves behind may hold everything there is, and the error line, the last stage report
// and the list box line that say so must still be made. Released just before them.
#pragma once

#include <cstddef>
#include <memory>

namespace qm {

class MemoryReserve {
 public:
  // Room for a fresh block of the list box's line store and the log lines around it.
  static constexpr size_t kBytes = size_t{2} << 20;

  // Takes the reserve where it is not held; without memory for it, goes on without.
  void Take() noexcept;
  // Gives the reserve back to the allocator.
  void Release() noexcept { block_.reset(); }
  bool Held() const { return block_ != nullptr; }

 private:
  std::unique_ptr<char[]> block_;
};

}  // namespace qm

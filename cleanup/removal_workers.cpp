// Removals on worker threads; see the header.
#include "cleanup/removal_workers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>

#include "platform/handle_budget.h"

namespace qm {
namespace {
std::atomic<unsigned> lastActive{1};

// The handle bound holds for all cursors together: each of `workers` gets its part.
size_t ShareOf(size_t budget, unsigned workers) {
  return std::max<size_t>(2, budget / workers);
}
}  // namespace

unsigned LastRemovalWorkers() {
  return lastActive.load(std::memory_order_relaxed);
}

RemovalWorkers::RemovalWorkers(FileSystem& fs, TEntryList& entries, unsigned workers, bool adaptive,
                               uint32_t cutoff)
    : fs_(fs),
      entries_(entries),
      cutoff_(cutoff),
      heldBlocksRemoval_(fs.HeldFolderBlocksRemoval()),
      pool_(workers),
      handleBudget_(FolderHandleBudget()),
      handleShare_(ShareOf(handleBudget_, pool_.Size())),
      adaptive_(adaptive && pool_.Size() > 1),
      ramp_(pool_.Size()),
      active_(pool_.Size()),
      cursors_(pool_.Size()),
      short_(pool_.Size()) {}

EntryCursor& RemovalWorkers::Cursor(unsigned w) {
  if (!cursors_[w]) cursors_[w] = std::make_unique<EntryCursor>(fs_, entries_, handleShare_);
  return *cursors_[w];
}

void RemovalWorkers::Staff(unsigned active) {
  // Shares follow the workers taking part: a cursor made for more workers would keep closing
  // and reopening the folders it goes on using (on a share each reopen is a lookup by the
  // client), one made for fewer would hold more than its part. Those not taking part hold none.
  const size_t share = ShareOf(handleBudget_, active);
  for (unsigned w = 0; w < cursors_.size(); ++w) {
    if (cursors_[w] && (w >= active || share != handleShare_)) cursors_[w].reset();
  }
  handleShare_ = share;
  active_ = active;
  for (unsigned w = 0; w < active_; ++w) Cursor(w);
  lastActive.store(active_, std::memory_order_relaxed);
}

void RemovalWorkers::TryAlone(EntryCursor& cursor, const Item& item) {
  // Nothing else holds a handle now: an entry left for want of one would leave the pass
  // reading as done while it was not, so the pass fails instead.
  if (!Try(cursor, item) && cursor.ShortOfHandles()) {
    throw std::runtime_error("out of folder handles");
  }
}

bool RemovalWorkers::Try(EntryCursor& cursor, const Item& item) {
  const bool done =
      item.folder ? cursor.RemoveFolder(item.index) : cursor.RemoveFile(item.index, cutoff_);
  if (done) entries_[item.index].Done = 1;
  return done;
}

void RemovalWorkers::QueueFile(size_t i) {
  const Item item{static_cast<uint32_t>(i), false};
  if (pool_.Size() == 1) {
    TryAlone(Cursor(0), item);
  } else {
    queue_.push_back(item);
  }
}

void RemovalWorkers::QueueFolder(size_t i) {
  const Item item{static_cast<uint32_t>(i), true};
  if (pool_.Size() == 1) {
    TryAlone(Cursor(0), item);
  } else {
    queue_.push_back(item);
  }
}

void RemovalWorkers::Settle() {
  if (queue_.empty()) return;
  std::vector<Item> items;
  items.swap(queue_);
  const auto started = std::chrono::steady_clock::now();
  Staff(adaptive_ ? ramp_.Workers() : pool_.Size());
  if (active_ == 1) {
    // The walk's own order already tries everything inside a folder before the folder, and
    // keeps the one cursor moving backwards through each folder once.
    RunWave(items.data(), items.size());
  } else {
    RunWaves(items);
  }
  if (adaptive_) {
    ramp_.Record(items.size(),
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  }
}

void RemovalWorkers::RunWaves(std::vector<Item>& items) {
  // A folder's whole subtree lies deeper than the folder, so going deepest first, one depth at
  // a time, tries everything inside a folder before the folder itself. Files have no order.
  // Within a wave the items stay in walk order, so each cursor moves backwards as one would.
  auto depth = [this](const Item& item) {
    return item.folder ? entries_[item.index].Depth() : INT32_MAX;
  };
  std::stable_sort(items.begin(), items.end(),
                   [&depth](const Item& a, const Item& b) { return depth(a) > depth(b); });
  for (size_t from = 0; from < items.size();) {
    size_t to = from + 1;
    while (to < items.size() && depth(items[to]) == depth(items[from])) ++to;
    // A cursor of the last wave may still hold a folder this wave removes.
    if (heldBlocksRemoval_ && items[from].folder) {
      ReleaseAll();
    }
    RunWave(items.data() + from, to - from);
    from = to;
  }
}

void RemovalWorkers::ReleaseAll() {
  for (auto& cursor : cursors_) {
    if (cursor) cursor->Release();
  }
}

void RemovalWorkers::RunWave(const Item* first, size_t count) {
  if (count == 1 || active_ == 1) {
    // A folder alone at its depth (as in a chain) is not worth waking anyone for; one worker
    // is the caller.
    EntryCursor& cursor = Cursor(0);
    for (size_t k = 0; k < count; ++k) {
      if (!Try(cursor, first[k]) && cursor.ShortOfHandles()) short_[0].push_back(first[k]);
    }
    count = 0;
  }
  // Workers take runs of neighbours in one folder: a system locks a folder while it removes
  // an entry from it, so workers spread over folders wait on each other least, and each
  // cursor stays where it is. A run is cut short where it would leave workers idle.
  std::vector<std::pair<size_t, size_t>> runs;
  const size_t most = std::max<size_t>(1, count / active_);
  for (size_t from = 0; from < count;) {
    const int32_t parent = entries_[first[from].index].Parent;
    size_t to = from + 1;
    while (to < count && to - from < most && entries_[first[to].index].Parent == parent) ++to;
    runs.emplace_back(from, to);
    from = to;
  }
  std::atomic<size_t> next{0};
  if (!runs.empty()) {
    pool_.RunOnAll([&](unsigned w) {
      if (w >= active_) return;
      EntryCursor& cursor = *cursors_[w];
      for (size_t r; (r = next.fetch_add(1, std::memory_order_relaxed)) < runs.size();) {
        for (size_t k = runs[r].first; k < runs[r].second; ++k) {
          if (!Try(cursor, first[k]) && cursor.ShortOfHandles()) short_[w].push_back(first[k]);
        }
      }
    });
  }
  // Removals left for want of handles, while the other workers held theirs: now with every
  // other handle closed, one at a time, as a single thread would have made them.
  std::vector<Item> again;
  for (std::vector<Item>& left : short_) {
    again.insert(again.end(), left.begin(), left.end());
    left.clear();
  }
  if (again.empty()) return;
  std::sort(again.begin(), again.end(),
            [](const Item& a, const Item& b) { return a.index > b.index; });
  ReleaseAll();
  for (const Item& item : again) TryAlone(Cursor(0), item);
}

}  // namespace qm

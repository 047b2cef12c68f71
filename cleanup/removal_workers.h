// The system calls of an automatic pass handed to a few workers, so that their waits overlap.
// The pass queues each removal at its entry and settles the queue before every event point and
// before the walk ends: by then every removal queued so far has been tried, with the outcome one
// thread would have had, so Done, the event points and whatever a stop request leaves are those
// of a one-thread walk. Each worker has its own cursor, whose checks stay next to each call.
// How many workers take part may change from one settling to the next (WorkerRamp): the
// removals per second of each settling decide.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/worker_pool.h"
#include "base/worker_ramp.h"
#include "cleanup/entry_cursor.h"
#include "tree/entry_list.h"

namespace qm {

// The workers that took part in the last settling of any pass (a benchmark reports it).
unsigned LastRemovalWorkers();

class RemovalWorkers {
 public:
  // With one worker every removal is made at once, on the caller's thread, when it is queued.
  // Adaptive: up to `workers` take part, as many as the measured rates reward.
  RemovalWorkers(FileSystem& fs, TEntryList& entries, unsigned workers, bool adaptive,
                 uint32_t cutoff);

  // File entry i: deleted while it is still the one scanned and older than the cutoff.
  void QueueFile(size_t i);
  // Folder entry i: removed after everything queued below it has been tried.
  void QueueFolder(size_t i);
  // Tries every queued removal and sets Done on each that was carried out.
  void Settle();

 private:
  struct Item {
    uint32_t index;
    bool folder;
  };
  bool Try(EntryCursor& cursor, const Item& item);
  // Tries an item with no other cursor holding handles; throws when handles still run short.
  void TryAlone(EntryCursor& cursor, const Item& item);
  // One wave: items that may go in any order, tried by all workers.
  void RunWave(const Item* first, size_t count);
  // Every item, in waves by depth, deepest first.
  void RunWaves(std::vector<Item>& items);
  EntryCursor& Cursor(unsigned w);
  void ReleaseAll();  // made on first use: each holds a byte per entry
  // Makes the first `active` workers take part, each cursor with its share of the handles.
  void Staff(unsigned active);

  FileSystem& fs_;
  TEntryList& entries_;
  uint32_t cutoff_;
  bool heldBlocksRemoval_;  // every cursor lets go of its folders before a wave of folders
  WorkerPool pool_;
  size_t handleBudget_;
  size_t handleShare_;  // folder handles each cursor may hold
  bool adaptive_;
  WorkerRamp ramp_;
  unsigned active_;  // workers taking part in this settling
  std::vector<std::unique_ptr<EntryCursor>> cursors_;
  std::vector<Item> queue_;
  std::vector<std::vector<Item>> short_;  // per worker: left for want of handles
};

}  // namespace qm

// Handle-based deletion along a backwards walk; see the header.
#include "cleanup/entry_cursor.h"

#include <stdexcept>

namespace qm {

EntryCursor::EntryCursor(FileSystem& fs, const TEntryList& entries, size_t maxOpen)
    : fs_(fs), entries_(entries), chain_(fs, maxOpen, /*listing=*/false) {}

void EntryCursor::Release() {
  for (int32_t level : levels_) state_[static_cast<size_t>(level)] = 0;
  levels_.clear();
  chain_.Clear();
}

FileSystem::Handle EntryCursor::FolderHandle(int32_t folder) {
  if (state_.size() != entries_.size()) {
    state_.assign(entries_.size(), 0);
    levels_.clear();
    chain_.Clear();
  }

  // Up from the folder to the nearest one that is open (or known to be out of reach).
  pending_.clear();
  int32_t x = folder;
  while (!(state_[static_cast<size_t>(x)] & (kOnChain | kUnreachable))) {
    if (x == 0) {
      const EFRec& root = entries_[0];
      const bool opened = chain_.OpenRoot(root.Name(), root.Dev(), root.Ino());
      if (!opened && chain_.ShortOfHandles()) {
        short_ = true;
        return FileSystem::kNoHandle;
      }
      state_[0] = opened ? kOnChain : kUnreachable;
      if (opened) levels_.assign(1, 0);
      break;
    }
    pending_.push_back(x);
    x = CheckedParent(entries_, static_cast<size_t>(x));
  }
  if (state_[static_cast<size_t>(x)] & kUnreachable) {
    for (int32_t p : pending_) state_[static_cast<size_t>(p)] = kUnreachable;
    return FileSystem::kNoHandle;
  }

  // The walk has left every folder below x for good: close them.
  while (levels_.back() != x) {
    state_[static_cast<size_t>(levels_.back())] = 0;
    levels_.pop_back();
    chain_.Pop();
  }
  // Then down by name, each folder checked to be the one scanned.
  while (!pending_.empty()) {
    const int32_t next = pending_.back();
    const EFRec& e = entries_[static_cast<size_t>(next)];
    if (!chain_.Push(e.Name(), e.Dev(), e.Ino())) {
      if (chain_.ShortOfHandles()) {
        short_ = true;
      } else {
        for (int32_t p : pending_) state_[static_cast<size_t>(p)] = kUnreachable;
      }
      return FileSystem::kNoHandle;
    }
    pending_.pop_back();
    levels_.push_back(next);
    state_[static_cast<size_t>(next)] = kOnChain;
  }

  const FileSystem::Handle h = chain_.Top();
  if (h == FileSystem::kNoHandle && chain_.ShortOfHandles()) {
    short_ = true;
  } else if (h == FileSystem::kNoHandle && levels_.size() > 1) {
    // A folder on the way was replaced while its handle was closed: nothing below it is ours.
    state_[static_cast<size_t>(levels_.back())] = kUnreachable;
    levels_.pop_back();
    chain_.Pop();
  }
  return h;
}

FileSystem::Handle EntryCursor::ParentOf(size_t i) {
  short_ = false;
  return FolderHandle(CheckedParent(entries_, i));
}

bool EntryCursor::FolderStillScanned(FileSystem::Handle h) {
  // The chain checked the folder when it opened it, but a share's client may have vouched for
  // it from its cache; the removal is by name in whatever the folder is now.
  return fs_.FolderStillIs(h, chain_.TopDev(), chain_.TopIno());
}

bool EntryCursor::RemoveFile(size_t i, uint32_t cutoff) {
  const FileSystem::Handle h = ParentOf(i);
  if (h == FileSystem::kNoHandle) return false;
  const EFRec& e = entries_[i];
  return FolderStillScanned(h) && fs_.RemoveFileIfOlder(h, e.Name(), e.Dev(), e.Ino(), cutoff);
}

bool EntryCursor::RemoveFolder(size_t i) {
  const FileSystem::Handle h = ParentOf(i);
  if (h == FileSystem::kNoHandle) return false;
  const EFRec& e = entries_[i];
  return FolderStillScanned(h) && fs_.RemoveFolderIfSame(h, e.Name(), e.Dev(), e.Ino());
}

}  // namespace qm

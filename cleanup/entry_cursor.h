// Deletes and removes entries of the list on disk through folder handles: from the target folder
// (its identity checked) down by name, never through a link, each folder checked to be the one
// scanned. The handles follow a walk that goes backwards through the list, so each folder is
// opened about once however long the walk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/folder_chain.h"
#include "platform/fs.h"
#include "tree/entry_list.h"

namespace qm {

class EntryCursor {
 public:
  // `maxOpen`: the folder handles this cursor may keep open (its share when there are more).
  EntryCursor(FileSystem& fs, const TEntryList& entries, size_t maxOpen = FolderHandleBudget());

  // Deletes file entry i when its name still holds the entry scanned (same device and inode)
  // and that entry is still older than `cutoff`. False when anything was left.
  bool RemoveFile(size_t i, uint32_t cutoff);
  // Removes folder entry i when its name still holds the folder scanned and it is empty.
  bool RemoveFolder(size_t i);
  // True when the last RemoveFile or RemoveFolder left its entry only for want of handles,
  // without taking any folder for unreachable: worth trying again once others hold fewer.
  bool ShortOfHandles() const { return short_; }
  // Closes every folder handle the cursor holds; the next call opens what it needs again.
  void Release();

 private:
  enum : uint8_t { kOnChain = 1, kUnreachable = 2 };

  // The open handle of folder entry `folder`, or kNoHandle when the folder (or one on the way
  // to it) can't be opened or is no longer the one scanned.
  FileSystem::Handle FolderHandle(int32_t folder);
  // True while the folder `h` (the chain's innermost) is still the one scanned, asked of the
  // file system itself.
  bool FolderStillScanned(FileSystem::Handle h);
  // The open handle of the folder holding entry i.
  FileSystem::Handle ParentOf(size_t i);

  FileSystem& fs_;
  const TEntryList& entries_;
  FolderChain chain_;
  std::vector<int32_t> levels_;   // entry index of each folder on the chain, root first
  std::vector<uint8_t> state_;    // per entry; sized on first use
  std::vector<int32_t> pending_;  // folders still to enter, innermost first
  bool short_ = false;
};

}  // namespace qm

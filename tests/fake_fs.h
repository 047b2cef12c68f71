// An in-memory file system for tests: real folders, chosen failures, and a record of removals.
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "base/calendar.h"
#include "platform/fs.h"

namespace qm::test {

class FakeFileSystem : public FileSystem {
 public:
  struct Node {
    std::string name;
    int parent = -1;
    bool folder = false;
    uint32_t fileDate = 0;
    int32_t attr = 0;
    uint64_t ino = 0;
    uint64_t mount = 1;  // another value makes a folder a mount point (on the same device)
    std::vector<int> children;
    bool unreadable = false;   // a search of it fails
    bool undeletable = false;  // deleting or removing it fails
    bool gone = false;
    // What a client's cache still vouches for (as a share's client or a FUSE file system
    // answers from attributes it fetched earlier): Identify and StatEntry report these, the
    // checks that ask the file system itself the node's real ones.
    bool cached = false;
    uint64_t cachedIno = 0;
    uint32_t cachedDate = 0;
  };

  // The root folder, opened by this path; any folder opens by its full path (PathOf).
  explicit FakeFileSystem(std::string rootPath);
  int Root() const { return 0; }
  int AddFolder(int parent, const std::string& name, uint32_t date = 0, int32_t attr = kAttrFolder);
  int AddFile(int parent, const std::string& name, uint32_t date, int32_t attr = kAttrArchive);
  Node& At(int id) { return nodes_[static_cast<size_t>(id)]; }
  // Full paths of everything deleted or removed, in order.
  const std::vector<std::string>& Removed() const { return removed_; }
  size_t OpenHandles() const { return handles_.size(); }
  size_t MaxOpenHandles() const { return maxOpen_; }
  // Folder handles opened so far (each would be a lookup at a share's server).
  size_t Opens() const { return opens_; }
  std::string PathOf(int id) const;
  // Opens beyond this many handles held at once fail as out of handles (0: no limit).
  void LimitHandles(size_t limit) { handleLimit_ = limit; }
  size_t OutOfHandlesCount() const { return outOfHandles_; }
  // Lets the scan and the passes call it from several threads (every call is serialised);
  // otherwise they keep to one, as the tests written for one thread expect.
  bool concurrent = false;
  bool TakesConcurrentCalls() const override { return concurrent; }
  // How long each deletion or removal waits, outside the lock, as one on a disk or a share
  // does: workers then overlap their waits and gain, as they do there.
  std::chrono::microseconds removalWait{0};
  // As on Windows: a folder any handle holds open can't be removed.
  bool heldBlocksRemoval = false;
  bool HeldFolderBlocksRemoval() const override { return heldBlocksRemoval; }

  Handle OpenFolder(const std::string& path) override;
  Handle OpenSubfolder(Handle parent, const std::string& name) override;
  void Close(Handle h) override;
  bool Identify(Handle h, FolderId& id) override;
  bool ReadFolder(Handle h, const std::function<void(FoundEntry&&)>& sink) override;
  // Tells the count first for a folder of more than kEntriesPerRead entries, as the real one
  // does for a folder that one read can't bring whole; smaller ones go without it.
  bool ReadFolderSized(Handle h, const std::function<void(size_t)>& expect,
                       const std::function<void(FoundEntry&&)>& sink) override;
  static constexpr size_t kEntriesPerRead = 3;
  bool StatEntry(Handle parent, const std::string& name, FoundEntry& out) override;
  bool StatEntryNow(Handle parent, const std::string& name, FoundEntry& out) override;
  bool FolderStillIs(Handle h, uint64_t dev, uint64_t ino) override;
  // Lets a cache vouch for the node as it is now, before the test changes it behind the cache.
  void CacheNow(int id);
  bool RemoveFile(Handle parent, const std::string& name) override;
  bool RemoveFolder(Handle parent, const std::string& name) override;
  bool FolderExists(const std::string& path) override;

 private:
  int Find(int folder, const std::string& name) const;
  bool Stat(Handle parent, const std::string& name, FoundEntry& out, bool fromCache);
  int NodeOf(Handle h) const;
  Handle NewHandle(int node);
  bool Remove(Handle parent, const std::string& name, bool folder);

  std::string rootPath_;
  std::vector<Node> nodes_;
  std::map<Handle, int> handles_;
  Handle nextHandle_ = 3;
  size_t maxOpen_ = 0;
  size_t opens_ = 0;
  size_t handleLimit_ = 0;
  size_t outOfHandles_ = 0;
  std::vector<std::string> removed_;
  mutable std::recursive_mutex mutex_;
};

}  // namespace qm::test

// In-memory file system for tests.
#include "tests/fake_fs.h"

#include <algorithm>
#include <thread>

#include "tree/entry_list.h"

namespace qm::test {

// The root is node 0 (Root) with ino 1, and its name is the whole root path, so every PathOf
// result starts with that path.
FakeFileSystem::FakeFileSystem(std::string rootPath) : rootPath_(std::move(rootPath)) {
  Node root;
  root.name = rootPath_;
  root.folder = true;
  root.attr = kAttrFolder;
  root.ino = 1;
  nodes_.push_back(root);
}

int FakeFileSystem::AddFolder(int parent, const std::string& name, uint32_t date, int32_t attr) {
  Node n;
  n.name = name;
  n.parent = parent;
  n.folder = true;
  n.fileDate = date;
  n.attr = attr;
  // The ino is the node's index plus one, so each ino is unique: the first node added under the
  // root gets index 1 and ino 2.
  n.ino = nodes_.size() + 1;
  nodes_.push_back(n);
  const int id = static_cast<int>(nodes_.size() - 1);
  nodes_[static_cast<size_t>(parent)].children.push_back(id);
  return id;
}

int FakeFileSystem::AddFile(int parent, const std::string& name, uint32_t date, int32_t attr) {
  // A file is built as a folder node and then flagged as a file, so it draws from the same index
  // and ino numbering.
  const int id = AddFolder(parent, name, date, attr);
  nodes_[static_cast<size_t>(id)].folder = false;
  return id;
}

std::string FakeFileSystem::PathOf(int id) const {
  std::string path = nodes_[static_cast<size_t>(id)].name;
  // The walk climbs to the root and joins names with kPathSeparator, so root "T", folder "a" and
  // file "f" give "T", separator, "a", separator, "f". Gone flags are not checked, so removed
  // nodes keep their path.
  for (int p = nodes_[static_cast<size_t>(id)].parent; p >= 0;
       p = nodes_[static_cast<size_t>(p)].parent) {
    path = nodes_[static_cast<size_t>(p)].name + kPathSeparator + path;
  }
  return path;
}

int FakeFileSystem::Find(int folder, const std::string& name) const {
  for (int c : nodes_[static_cast<size_t>(folder)].children) {
    const Node& n = nodes_[static_cast<size_t>(c)];
    // Gone nodes are skipped, so once a node is removed its name can belong to a newly added node,
    // and lookups find the new one.
    if (!n.gone && n.name == name) return c;
  }
  return -1;
}

int FakeFileSystem::NodeOf(Handle h) const {
  auto it = handles_.find(h);
  return it == handles_.end() ? -1 : it->second;
}

FileSystem::Handle FakeFileSystem::NewHandle(int node) {
  // The limit counts handles held at once, not opens made. At the limit the call returns
  // kOutOfHandles and counts it, which is different from kNoHandle for a folder that isn't there.
  if (handleLimit_ != 0 && handles_.size() >= handleLimit_) {
    ++outOfHandles_;
    return kOutOfHandles;
  }
  // Handles start at 3 and increase without reuse; opens_ counts each successful open and maxOpen_
  // keeps the peak held at once.
  const Handle h = nextHandle_++;
  handles_[h] = node;
  ++opens_;
  maxOpen_ = std::max(maxOpen_, handles_.size());
  return h;
}

FileSystem::Handle FakeFileSystem::OpenFolder(const std::string& path) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // The search compares the full path of every node in index order, so the lowest-indexed live
  // folder with that path wins.
  for (size_t i = 0; i < nodes_.size(); ++i) {
    const Node& n = nodes_[i];
    if (n.folder && !n.gone && PathOf(static_cast<int>(i)) == path) {
      return NewHandle(static_cast<int>(i));
    }
  }
  return kNoHandle;
}

FileSystem::Handle FakeFileSystem::OpenSubfolder(Handle parent, const std::string& name) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const int p = NodeOf(parent);
  if (p < 0) return kNoHandle;
  if (name == "..") {  // the top folder is its own parent
    const int up = nodes_[static_cast<size_t>(p)].parent;
    return NewHandle(up < 0 ? p : up);
  }
  const int c = Find(p, name);
  // A missing name, a gone node or a file all give kNoHandle.
  if (c < 0 || !nodes_[static_cast<size_t>(c)].folder) return kNoHandle;
  return NewHandle(c);
}

void FakeFileSystem::Close(Handle h) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  handles_.erase(h);
}

bool FakeFileSystem::Identify(Handle h, FolderId& id) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const int n = NodeOf(h);
  if (n < 0) return false;
  const Node& node = nodes_[static_cast<size_t>(n)];
  id.dev = 1;
  // While the cache vouches for the node, the cached ino is reported, so a node changed behind the
  // cache looks unchanged here, but FolderStillIs compares the real ino.
  id.ino = node.cached ? node.cachedIno : node.ino;
  id.mount = nodes_[static_cast<size_t>(n)].mount;
  return true;
}

bool FakeFileSystem::ReadFolder(Handle h, const std::function<void(FoundEntry&&)>& sink) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const int n = NodeOf(h);
  if (n < 0 || nodes_[static_cast<size_t>(n)].unreadable) return false;
  // The loop runs over a copy of the child list, so a sink that adds nodes under this folder does
  // not disturb it. The recursive mutex lets the sink call back into this object.
  const std::vector<int> children = nodes_[static_cast<size_t>(n)].children;
  for (int c : children) {
    const Node& node = nodes_[static_cast<size_t>(c)];
    if (node.gone) continue;
    sink(FoundEntry{node.name, node.fileDate, node.attr, 1, node.ino});
  }
  return true;
}

bool FakeFileSystem::ReadFolderSized(Handle h, const std::function<void(size_t)>& expect,
                                     const std::function<void(FoundEntry&&)>& sink) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const int n = NodeOf(h);
  if (n < 0 || nodes_[static_cast<size_t>(n)].unreadable) return false;
  size_t count = 0;
  for (int c : nodes_[static_cast<size_t>(n)].children) {
    if (!nodes_[static_cast<size_t>(c)].gone) ++count;
  }
  // Only live children count. With kEntriesPerRead at 3, four live entries call expect(4) before
  // any entry, and three go without it.
  if (count > kEntriesPerRead) expect(count);
  return ReadFolder(h, sink);
}

bool FakeFileSystem::Stat(Handle parent, const std::string& name, FoundEntry& out, bool fromCache) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const int p = NodeOf(parent);
  const int c = p < 0 ? -1 : Find(p, name);
  if (c < 0) return false;
  const Node& node = nodes_[static_cast<size_t>(c)];
  // The cached values answer only when StatEntry asks and CacheNow has run; StatEntryNow always
  // gets the real date and ino.
  const bool cache = fromCache && node.cached;
  out = FoundEntry{node.name, cache ? node.cachedDate : node.fileDate, node.attr, 1,
                   cache ? node.cachedIno : node.ino};
  return true;
}

bool FakeFileSystem::StatEntry(Handle parent, const std::string& name, FoundEntry& out) {
  return Stat(parent, name, out, true);
}

bool FakeFileSystem::StatEntryNow(Handle parent, const std::string& name, FoundEntry& out) {
  return Stat(parent, name, out, false);
}

bool FakeFileSystem::FolderStillIs(Handle h, uint64_t dev, uint64_t ino) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const int n = NodeOf(h);
  return n >= 0 && dev == 1 && nodes_[static_cast<size_t>(n)].ino == ino;
}

// Only the ino and date are saved, and no lock is taken.
void FakeFileSystem::CacheNow(int id) {
  Node& node = nodes_[static_cast<size_t>(id)];
  node.cached = true;
  node.cachedIno = node.ino;
  node.cachedDate = node.fileDate;
}

bool FakeFileSystem::Remove(Handle parent, const std::string& name, bool folder) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const int p = NodeOf(parent);
  const int c = p < 0 ? -1 : Find(p, name);
  if (c < 0) return false;
  Node& node = nodes_[static_cast<size_t>(c)];
  // The checks run in this order: protection or the wrong kind, then a held handle, then live
  // children. A folder whose children are all gone counts as empty.
  if (node.undeletable || node.folder != folder) return false;
  if (folder && heldBlocksRemoval &&
      std::any_of(handles_.begin(), handles_.end(), [c](const auto& h) { return h.second == c; })) {
    return false;
  }
  if (folder && std::any_of(node.children.begin(), node.children.end(),
                            [this](int k) { return !nodes_[static_cast<size_t>(k)].gone; })) {
    return false;
  }
  // Removal only sets gone; the node stays, so PathOf can still give its path for Removed().
  node.gone = true;
  removed_.push_back(PathOf(c));
  return true;
}

bool FakeFileSystem::RemoveFile(Handle parent, const std::string& name) {
  // The wait runs before the lock is taken, so removals from several threads overlap their waits.
  if (removalWait.count() > 0) std::this_thread::sleep_for(removalWait);
  return Remove(parent, name, false);
}

bool FakeFileSystem::RemoveFolder(Handle parent, const std::string& name) {
  if (removalWait.count() > 0) std::this_thread::sleep_for(removalWait);
  return Remove(parent, name, true);
}

bool FakeFileSystem::FolderExists(const std::string& path) {
  // Only the exact root path string exists here; subfolder paths give false.
  return path == rootPath_;
}

}  // namespace qm::test

// The file system services the scan and the passes need, on folder handles so that no deletion
// is ever steered by a link: a folder is opened relative to its parent and never through a link.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace qm {

// Attribute bits of an entry, as the listing and the passes read them.
constexpr int32_t kAttrReadOnly = 1;
constexpr int32_t kAttrHidden = 2;
constexpr int32_t kAttrSystem = 4;
constexpr int32_t kAttrFolder = 16;
constexpr int32_t kAttrArchive = 32;
constexpr int32_t kAttrReparse = 1024;

// What a folder search yields for one entry.
struct FoundEntry {
  std::string name;
  uint32_t fileDate = 0;  // last write, local time, DOS date-time
  int32_t attr = 0;
  uint64_t dev = 0;  // identity of the entry itself (a link is not followed)
  uint64_t ino = 0;
};

// Identity of an open folder: its device and inode, and the mount it belongs to. Two folders on
// one device may still be on different mounts (a bind mount of the same file system).
struct FolderId {
  uint64_t dev = 0;
  uint64_t ino = 0;
  uint64_t mount = 0;  // 0 when the system can't tell; then only devices can be compared
};

// Several threads may call one FileSystem at once, each on handles it opened itself: a handle
// is never used by two threads together, and opening or closing one handle must not disturb
// another thread's. The scan and the automatic passes rely on it to keep several calls under
// way; a file system that can't honour it says so by TakesConcurrentCalls.
class FileSystem {
 public:
  using Handle = int;
  static constexpr Handle kNoHandle = -1;
  // An open that failed only because the process (or the system) holds too many handles: worth
  // retrying once some are closed, unlike a folder that can't be opened.
  static constexpr Handle kOutOfHandles = -2;

  virtual ~FileSystem() = default;

  // False when calls must come one at a time; the work then stays on one thread.
  virtual bool TakesConcurrentCalls() const { return true; }
  // True when a folder can't be removed while any handle holds it open (Windows, where a held
  // folder is shared without delete access): whoever removes folders on several threads must
  // have every other thread let go of its handles first.
  virtual bool HeldFolderBlocksRemoval() const { return false; }

  // Opens the folder named by a full path (the target folder; links on the way are followed).
  // Either open gives kNoHandle or kOutOfHandles on failure.
  virtual Handle OpenFolder(const std::string& path) = 0;
  // Opens a folder inside an open one; fails on a link or anything that is not a folder.
  virtual Handle OpenSubfolder(Handle parent, const std::string& name) = 0;
  // The same two opens for a folder that is never listed, only checked, entered and removed
  // from. A system that can open such a handle more cheaply overrides them (on Linux no open
  // reaches a share's server at all).
  virtual Handle OpenFolderToChange(const std::string& path) { return OpenFolder(path); }
  virtual Handle OpenSubfolderToChange(Handle parent, const std::string& name) {
    return OpenSubfolder(parent, name);
  }
  virtual void Close(Handle h) = 0;
  // Device, inode and mount of an open folder.
  virtual bool Identify(Handle h, FolderId& id) = 0;
  // Delivers every entry of the folder but "." and "..", in the order the system keeps them,
  // reading from a handle just opened (it is not rewound first). False when the folder can't
  // be read; entries delivered before a failure stay delivered.
  virtual bool ReadFolder(Handle h, const std::function<void(FoundEntry&&)>& sink) = 0;
  // The same, telling `expect` how many entries are coming before the first one where the
  // system can (about that many: entries may come and go meanwhile), so that the reader makes
  // room for them once instead of holding the whole listing twice. Without the count it
  // delivers as ReadFolder does.
  virtual bool ReadFolderSized(Handle h, const std::function<void(size_t)>& expect,
                               const std::function<void(FoundEntry&&)>& sink) {
    (void)expect;
    return ReadFolder(h, sink);
  }
  // The entry of that name inside an open folder, as it is now; a client of a share may answer
  // from attributes it cached.
  virtual bool StatEntry(Handle parent, const std::string& name, FoundEntry& out) = 0;
  // The same, asked of the file system itself past any cache (a share's client, a FUSE file
  // system keep attributes for a while, and another client may have replaced the entry
  // meanwhile): what a removal is decided on.
  virtual bool StatEntryNow(Handle parent, const std::string& name, FoundEntry& out) {
    return StatEntry(parent, name, out);
  }
  // True while the open folder is still the one with these ids, asked of the file system
  // itself as StatEntryNow does: a removal by name goes wherever the folder's name leads now.
  // A system whose held folders can't be replaced under their handle keeps this default.
  virtual bool FolderStillIs(Handle, uint64_t, uint64_t) { return true; }
  // Removes a non-folder entry (a link itself, never its target).
  virtual bool RemoveFile(Handle parent, const std::string& name) = 0;
  // Removes a non-folder entry only while it is still the one listed (`dev`, `ino`) and dated
  // before `cutoff`. A system that can check and delete through one handle overrides this, so
  // nothing can be swapped in between.
  virtual bool RemoveFileIfOlder(Handle parent, const std::string& name, uint64_t dev, uint64_t ino,
                                 uint32_t cutoff) {
    FoundEntry now;
    return StatEntryNow(parent, name, now) && now.dev == dev && now.ino == ino &&
           now.fileDate < cutoff && RemoveFile(parent, name);
  }
  // Removes an empty folder.
  virtual bool RemoveFolder(Handle parent, const std::string& name) = 0;
  // Removes an empty folder only while it is still the one listed (`dev`, `ino`). A system that
  // can check and remove through one handle overrides this.
  virtual bool RemoveFolderIfSame(Handle parent, const std::string& name, uint64_t dev,
                                  uint64_t ino) {
    FoundEntry now;
    return StatEntryNow(parent, name, now) && now.dev == dev && now.ino == ino &&
           RemoveFolder(parent, name);
  }

  virtual bool FolderExists(const std::string& path) = 0;
};

// The machine's own file system (platform/posix or platform/win32).
FileSystem& SystemFileSystem();

}  // namespace qm

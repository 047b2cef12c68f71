// Win32 file system: the target is the folder "path\*.*" names; folders held open without
// FILE_SHARE_DELETE (so a held folder can't be renamed or replaced) and listed through that
// handle with every entry's file id (a search by \\?\ path where a file system can't list so);
// every entry below the target opened by name relative to its held folder, never through a
// reparse point; a file or folder checked by its file id and removed through that one handle.
#include "platform/fs.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "base/utf16.h"
#include "platform/win32/dos_file_time.h"
#include "platform/win32/entry_open.h"
#include "platform/win32/long_path.h"
#include "platform/win32/search_listing.h"
#include "platform/win32/wide.h"

namespace qm {
namespace {

std::wstring Child(const std::wstring& folder, const std::string& name) {
  std::wstring path = folder;
  if (path.empty() || path.back() != L'\\') path += L'\\';
  return path + Wide(name);
}

// The id of an entry the listing gave none for (a search by name, a file system that lists
// 0): read through the entry itself, opened relative to its held folder. 0 when it can't be
// opened; such an entry is never deleted.
uint64_t IdAt(HANDLE folder, const std::wstring& name) {
  const HANDLE h = OpenEntryAt(folder, name, FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, false);
  if (h == INVALID_HANDLE_VALUE) return 0;
  EntryFacts facts;
  const uint64_t id = ReadFacts(h, facts) ? facts.id : 0;
  CloseHandle(h);
  return id;
}

FILETIME FileTimeOf(const LARGE_INTEGER& t) {
  FILETIME f{};
  f.dwLowDateTime = static_cast<DWORD>(t.QuadPart & 0xFFFFFFFF);
  f.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(t.QuadPart) >> 32);
  return f;
}

bool IsDots(const wchar_t* name) {
  return name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0));
}

// The folder above a held one, by the held folder's final path ("\\?\Q:\a\b" gives
// "\\?\Q:\a", "\\?\Q:\a" the root "\\?\Q:\"); empty at the top of the volume or share.
std::wstring ParentPath(HANDLE h) {
  std::wstring path(MAX_PATH, L'\0');
  DWORD got = GetFinalPathNameByHandleW(h, path.data(), static_cast<DWORD>(path.size()), 0);
  if (got >= path.size()) {
    path.resize(got + 1);
    got = GetFinalPathNameByHandleW(h, path.data(), static_cast<DWORD>(path.size()), 0);
  }
  if (got == 0 || got >= path.size()) return {};
  path.resize(got);
  while (!path.empty() && path.back() == L'\\') path.pop_back();
  size_t top = std::wstring::npos;  // the length of "\\?\Q:" or "\\?\UNC\server\share"
  if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) {
    const size_t server = path.find(L'\\', 8);
    if (server != std::wstring::npos) top = std::min(path.find(L'\\', server + 1), path.size());
  } else if (path.rfind(L"\\\\?\\", 0) == 0 && path.size() >= 6 && path[5] == L':') {
    top = 6;
  }
  if (top == std::wstring::npos || path.size() <= top) return {};
  const size_t cut = path.find_last_of(L'\\');
  return cut > top ? path.substr(0, cut) : path.substr(0, top) + L'\\';
}

class Win32FileSystem final : public FileSystem {
 public:
  explicit Win32FileSystem(bool searchOnly = false) : searchOnly_(searchOnly) {}
  // Folders are held without FILE_SHARE_DELETE, so that they can't be renamed or replaced.
  bool HeldFolderBlocksRemoval() const override { return true; }
  // The target: the folder its search pattern names, links on the way followed.
  Handle OpenFolder(const std::string& path) override {
    if (path.empty()) return kNoHandle;
    const std::wstring full = SearchedFolder(path);
    bool outOfHandles = false;
    const HANDLE h = CreateFileW(full.c_str(), kFolderAccess, kFolderShare, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      outOfHandles = error == ERROR_TOO_MANY_OPEN_FILES || error == ERROR_NO_SYSTEM_RESOURCES;
    }
    return Keep(h, outOfHandles, full, false);
  }
  // Below the target, relative to the held parent and never through a reparse point. ".." is
  // the folder above, found by the held folder's final path (Windows has no ".." to open).
  Handle OpenSubfolder(Handle parent, const std::string& name) override {
    const Folder* p = Find(parent);
    if (p == nullptr) return kNoHandle;
    if (name == "..") {
      const std::wstring up = ParentPath(p->h);
      if (up.empty()) return kNoHandle;
      const HANDLE h = CreateFileW(up.c_str(), kFolderAccess, kFolderShare, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr);
      return Keep(h, false, up, false);
    }
    bool outOfHandles = false;
    const HANDLE h =
        OpenEntryAt(p->h, Wide(name), kFolderAccess, kFolderShare, true, &outOfHandles);
    return Keep(h, outOfHandles, Child(p->path, name), true);
  }
  void Close(Handle h) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (h < 0 || static_cast<size_t>(h) >= folders_.size()) return;
    Folder& f = folders_[static_cast<size_t>(h)];
    if (f.h != INVALID_HANDLE_VALUE) CloseHandle(f.h);
    f = Folder{};
    free_.push_back(h);
  }
  bool Identify(Handle h, FolderId& id) override {
    const Folder* f = Find(h);
    EntryFacts facts;
    if (f == nullptr || !ReadFacts(f->h, facts)) return false;
    id.dev = facts.volume;
    id.ino = facts.id;
    // Another volume is reached only through a mount point, a reparse point never followed.
    id.mount = facts.volume + 1;
    return true;
  }
  bool ReadFolder(Handle h, const std::function<void(FoundEntry&&)>& sink) override {
    const Folder* f = Find(h);
    if (f == nullptr) return false;
    bool complete = false;
    if (!searchOnly_ && ReadThroughHandle(*f, sink, complete)) return complete;
    return ReadBySearch(*f, sink);
  }
  bool StatEntry(Handle parent, const std::string& name, FoundEntry& out) override {
    const Folder* p = Find(parent);
    if (p == nullptr) return false;
    const HANDLE h = OpenEntryAt(p->h, Wide(name), FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, false);
    if (h == INVALID_HANDLE_VALUE) return false;
    EntryFacts facts;
    const bool ok = ReadFacts(h, facts);
    CloseHandle(h);
    if (!ok) return false;
    out.name = name;
    out.attr = static_cast<int32_t>(facts.attributes);
    out.fileDate = DosDateOf(facts.lastWrite);
    out.dev = facts.volume;
    out.ino = facts.id;
    return true;
  }
  bool RemoveFile(Handle parent, const std::string& name) override {
    return RemoveFileThrough(parent, name, nullptr);
  }
  bool RemoveFileIfOlder(Handle parent, const std::string& name, uint64_t dev, uint64_t ino,
                         uint32_t cutoff) override {
    const Expected expected{dev, ino, cutoff};
    return RemoveFileThrough(parent, name, &expected);
  }
  bool RemoveFolder(Handle parent, const std::string& name) override {
    return RemoveFolderThrough(parent, name, nullptr);
  }
  bool RemoveFolderIfSame(Handle parent, const std::string& name, uint64_t dev,
                          uint64_t ino) override {
    const Expected expected{dev, ino, 0};
    return RemoveFolderThrough(parent, name, &expected);
  }
  // The folder the run would search, resolved as its search pattern is.
  bool FolderExists(const std::string& path) override {
    if (path.empty()) return false;
    const DWORD a = GetFileAttributesW(SearchedFolder(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }

 private:
  static constexpr DWORD kFolderAccess = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES;
  static constexpr DWORD kFolderShare = FILE_SHARE_READ | FILE_SHARE_WRITE;

  struct Folder {
    HANDLE h = INVALID_HANDLE_VALUE;
    std::wstring path;  // for a search by name where the handle can't list
    uint64_t volume = 0;
  };
  // What a checked removal must still find: the entry listed (volume and file id, never 0)
  // and, for a file, older than the cutoff.
  struct Expected {
    uint64_t volume;
    uint64_t id;
    uint32_t cutoff;
  };

  // Lists the open folder through its own handle, file ids included, in the order the system
  // keeps the entries (the order a search delivers). False when the file system does not list
  // this way (some network redirectors); `complete` then is left alone. The 128-bit ids where
  // the file system gives them, the 64-bit ones where it doesn't.
  static bool ReadThroughHandle(const Folder& f, const std::function<void(FoundEntry&&)>& sink,
                                bool& complete) {
    std::vector<uint64_t> storage(8 * 1024);  // 64 KiB, aligned for the records
    auto* buffer = reinterpret_cast<unsigned char*>(storage.data());
    const DWORD size = static_cast<DWORD>(storage.size() * sizeof(uint64_t));
    bool wide = true;  // FILE_ID_EXTD_DIR_INFO, else FILE_ID_BOTH_DIR_INFO
    bool first = true;
    for (;;) {
      const FILE_INFO_BY_HANDLE_CLASS request =
          wide ? (first ? kFileIdExtdDirectoryRestartInfo : kFileIdExtdDirectoryInfo)
               : (first ? FileIdBothDirectoryRestartInfo : FileIdBothDirectoryInfo);
      if (!GetFileInformationByHandleEx(f.h, request, buffer, size)) {
        const DWORD error = GetLastError();
        const bool refused = error == ERROR_INVALID_PARAMETER || error == ERROR_NOT_SUPPORTED ||
                             error == ERROR_INVALID_FUNCTION || error == ERROR_INVALID_LEVEL;
        if (first && refused && wide) {
          wide = false;
          continue;
        }
        if (first && refused) return false;
        complete = error == ERROR_NO_MORE_FILES || error == ERROR_FILE_NOT_FOUND;
        return true;
      }
      first = false;
      size_t at = 0;
      for (;;) {
        FoundEntry found;
        DWORD next = 0;
        std::wstring name;
        if (wide) {
          const auto* e = reinterpret_cast<const FileIdExtdDirRecord*>(buffer + at);
          name.assign(e->FileName, e->FileNameLength / sizeof(wchar_t));
          found.attr = static_cast<int32_t>(e->FileAttributes);
          found.fileDate = DosDateOf(FileTimeOf(e->LastWriteTime));
          found.ino = FoldFileId(e->FileId);
          next = e->NextEntryOffset;
        } else {
          const auto* e = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer + at);
          name.assign(e->FileName, e->FileNameLength / sizeof(wchar_t));
          found.attr = static_cast<int32_t>(e->FileAttributes);
          found.fileDate = DosDateOf(FileTimeOf(e->LastWriteTime));
          found.ino = static_cast<uint64_t>(e->FileId.QuadPart);
          next = e->NextEntryOffset;
        }
        if (name != L"." && name != L"..") {
          if (found.ino == 0) found.ino = IdAt(f.h, name);
          found.name = Narrow(name);
          found.dev = f.volume;
          sink(std::move(found));
        }
        if (next == 0) break;
        at += next;
      }
    }
  }

  // The same listing by a search on the folder's path, where the handle can't list; the ids
  // then come from each entry, opened relative to the held folder.
  static bool ReadBySearch(const Folder& f, const std::function<void(FoundEntry&&)>& sink) {
    const std::wstring pattern = Child(f.path, "*");
    WIN32_FIND_DATAW data{};
    const HANDLE search =
        FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                         FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
      if (IsDots(data.cFileName)) continue;
      FoundEntry e;
      e.name = Narrow(data.cFileName);
      e.attr = static_cast<int32_t>(data.dwFileAttributes);
      e.fileDate = DosDateOf(data.ftLastWriteTime);
      e.dev = f.volume;
      e.ino = IdAt(f.h, data.cFileName);
      sink(std::move(e));
    } while (FindNextFileW(search, &data));
    const bool complete = GetLastError() == ERROR_NO_MORE_FILES;
    FindClose(search);
    return complete;
  }

  // A read-only file stays; a folder is not a file, whatever its link says.
  static bool Deletable(DWORD attributes) {
    return (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) == 0;
  }

  static bool Same(const EntryFacts& facts, const Expected* expected) {
    return expected == nullptr ||
           (expected->id != 0 && facts.volume == expected->volume && facts.id == expected->id);
  }

  // The entry, opened relative to its held folder for deletion: the handle the check reads is
  // the one the deletion goes through. `volume`: the held folder's.
  HANDLE OpenForDelete(Handle parent, const std::string& name, uint64_t& volume) {
    const Folder* p = Find(parent);
    if (p == nullptr) return INVALID_HANDLE_VALUE;
    volume = p->volume;
    return OpenEntryAt(p->h, Wide(name), DELETE | FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, false);
  }

  // Per file: the open, two queries, the disposition and the close; each is a round trip to a
  // share's server.
  bool RemoveFileThrough(Handle parent, const std::string& name, const Expected* expected) {
    uint64_t volume = 0;
    const HANDLE h = OpenForDelete(parent, name, volume);
    if (h == INVALID_HANDLE_VALUE) return false;
    EntryFacts facts;
    bool ok = ReadFactsIn(h, volume, facts) && Same(facts, expected) && Deletable(facts.attributes);
    ok = ok && (expected == nullptr || DosDateOf(facts.lastWrite) < expected->cutoff);
    ok = ok && DeleteThrough(h);
    CloseHandle(h);
    return ok;
  }

  // A real folder, still the one listed; a junction or link is never removed as a folder.
  // Windows refuses to delete a folder that is not empty.
  bool RemoveFolderThrough(Handle parent, const std::string& name, const Expected* expected) {
    uint64_t volume = 0;
    const HANDLE h = OpenForDelete(parent, name, volume);
    if (h == INVALID_HANDLE_VALUE) return false;
    EntryFacts facts;
    bool ok = ReadFactsIn(h, volume, facts) && Same(facts, expected);
    ok = ok && (facts.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         (facts.attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
    ok = ok && DeleteThrough(h);
    CloseHandle(h);
    return ok;
  }

  static bool DeleteThrough(HANDLE h) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    return SetFileInformationByHandle(h, FileDispositionInfo, &disposition, sizeof disposition);
  }

  // Takes an opened folder into a slot: only a folder, and below the target never a reparse
  // point.
  Handle Keep(HANDLE h, bool outOfHandles, const std::wstring& path, bool below) {
    if (h == INVALID_HANDLE_VALUE) return outOfHandles ? kOutOfHandles : kNoHandle;
    EntryFacts facts;
    const DWORD unwanted = below ? FILE_ATTRIBUTE_REPARSE_POINT : 0;
    if (!ReadFacts(h, facts) || (facts.attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (facts.attributes & unwanted) != 0) {
      CloseHandle(h);
      return kNoHandle;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    Handle slot;
    if (!free_.empty()) {
      slot = free_.back();
      free_.pop_back();
    } else {
      slot = static_cast<Handle>(folders_.size());
      folders_.emplace_back();
    }
    folders_[static_cast<size_t>(slot)] = Folder{h, path, facts.volume};
    return slot;
  }

  // The folder behind a handle; stable while the handle is open (its slot is not reused).
  const Folder* Find(Handle h) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (h < 0 || static_cast<size_t>(h) >= folders_.size()) return nullptr;
    const Folder& f = folders_[static_cast<size_t>(h)];
    return f.h == INVALID_HANDLE_VALUE ? nullptr : &f;
  }

  std::mutex mutex_;
  std::deque<Folder> folders_;  // a deque: a Folder stays put while others are added
  std::vector<Handle> free_;
  const bool searchOnly_;  // as on a file system that can't list through a handle
};

}  // namespace

FileSystem& SystemFileSystem() {
  static Win32FileSystem fs;
  return fs;
}

std::unique_ptr<FileSystem> SearchListingFileSystem() {
  return std::make_unique<Win32FileSystem>(true);
}

}  // namespace qm

// Win32 file system: folders held open without FILE_SHARE_DELETE (so a held folder can't be
// renamed or replaced) and listed through that handle with every entry's file id (a search by
// \\?\ path where a file system can't list so), reparse points listed but never followed, and
// a file or folder checked and removed through one handle.
#include "platform/fs.h"

#include <windows.h>

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/clock.h"
#include "platform/utf16.h"
#include "platform/win32/long_path.h"
#include "platform/win32/wide.h"

namespace qm {
namespace {

// Local DOS date-time of a file time, clamped to 1980..2107 as on every system.
uint32_t DosDateOf(const FILETIME& utc) {
  FILETIME local{};
  WORD date = 0;
  WORD time = 0;
  if (FileTimeToLocalFileTime(&utc, &local) && FileTimeToDosDateTime(&local, &date, &time)) {
    return static_cast<uint32_t>(date) << 16 | time;
  }
  SYSTEMTIME st{};
  const bool late = utc.dwHighDateTime >= 0x01A8E79F;  // from about 1980 on
  if (!FileTimeToSystemTime(&local, &st)) {
    return PackDosClamped(ClampedCivil(late ? INT64_MAX : INT64_MIN, 1, 1, 0, 0, 0, 0));
  }
  return PackDosClamped(ClampedCivil(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond,
                                     st.wMilliseconds));
}

std::wstring Child(const std::wstring& folder, const std::string& name) {
  std::wstring path = folder;
  if (path.empty() || path.back() != L'\\') path += L'\\';
  return path + Wide(name);
}

uint64_t IdOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return static_cast<uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
}

// The file id of a folder when the listing gives none (the search by name): the walk checks
// each folder by it when it opens it. 0 for anything else: opening every file for one would
// double the cost of such a listing; a file is then checked through the handle it is deleted
// with.
uint64_t FolderIdOf(const std::wstring& path, DWORD attributes) {
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    return 0;
  }
  const HANDLE h = CreateFileW(
      path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 0;
  BY_HANDLE_FILE_INFORMATION info{};
  const uint64_t id = GetFileInformationByHandle(h, &info) ? IdOf(info) : 0;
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

class Win32FileSystem final : public FileSystem {
 public:
  // Folders are held without FILE_SHARE_DELETE, so that they can't be renamed or replaced.
  bool HeldFolderBlocksRemoval() const override { return true; }
  Handle OpenFolder(const std::string& path) override {
    if (path.empty()) return kNoHandle;
    return Keep(LongPath(path), 0);
  }
  Handle OpenSubfolder(Handle parent, const std::string& name) override {
    const Folder* p = Find(parent);
    if (p == nullptr) return kNoHandle;
    return Keep(Child(p->path, name), FILE_FLAG_OPEN_REPARSE_POINT);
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
    BY_HANDLE_FILE_INFORMATION info{};
    if (f == nullptr || !GetFileInformationByHandle(f->h, &info)) return false;
    id.dev = info.dwVolumeSerialNumber;
    id.ino = static_cast<uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
    // Another volume is reached only through a mount point, a reparse point never followed.
    id.mount = static_cast<uint64_t>(info.dwVolumeSerialNumber) + 1;
    return true;
  }
  bool ReadFolder(Handle h, const std::function<void(FoundEntry&&)>& sink) override {
    const Folder* f = Find(h);
    if (f == nullptr) return false;
    bool complete = false;
    if (ReadThroughHandle(*f, sink, complete)) return complete;
    return ReadBySearch(*f, sink);
  }
  bool StatEntry(Handle parent, const std::string& name, FoundEntry& out) override {
    const Folder* p = Find(parent);
    if (p == nullptr) return false;
    const HANDLE h =
        CreateFileW(Child(p->path, name).c_str(), FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool ok = GetFileInformationByHandle(h, &info);
    CloseHandle(h);
    if (!ok) return false;
    out.name = name;
    out.attr = static_cast<int32_t>(info.dwFileAttributes);
    out.fileDate = DosDateOf(info.ftLastWriteTime);
    out.dev = info.dwVolumeSerialNumber;
    out.ino = IdOf(info);
    return true;
  }
  bool RemoveFile(Handle parent, const std::string& name) override {
    const Folder* p = Find(parent);
    if (p == nullptr) return false;
    const HANDLE h = OpenForDelete(Child(p->path, name));
    if (h == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool ok = GetFileInformationByHandle(h, &info) && Deletable(info.dwFileAttributes) &&
                    DeleteThrough(h);
    CloseHandle(h);
    return ok;
  }
  bool RemoveFileIfOlder(Handle parent, const std::string& name, uint64_t dev, uint64_t ino,
                         uint32_t cutoff) override {
    const Folder* p = Find(parent);
    if (p == nullptr) return false;
    const HANDLE h = OpenForDelete(Child(p->path, name));
    if (h == INVALID_HANDLE_VALUE) return false;
    // Checked on the handle the deletion goes through: what is checked is what goes.
    BY_HANDLE_FILE_INFORMATION info{};
    bool ok = GetFileInformationByHandle(h, &info);
    ok = ok && info.dwVolumeSerialNumber == dev && (ino == 0 || IdOf(info) == ino);
    ok = ok && Deletable(info.dwFileAttributes) && DosDateOf(info.ftLastWriteTime) < cutoff;
    ok = ok && DeleteThrough(h);
    CloseHandle(h);
    return ok;
  }
  bool RemoveFolder(Handle parent, const std::string& name) override {
    return RemoveFolderIfSame(parent, name, 0, 0);
  }
  bool RemoveFolderIfSame(Handle parent, const std::string& name, uint64_t dev,
                          uint64_t ino) override {
    const Folder* p = Find(parent);
    if (p == nullptr) return false;
    const HANDLE h = OpenForDelete(Child(p->path, name));
    if (h == INVALID_HANDLE_VALUE) return false;
    // A real folder, still the one listed; a junction or link is never removed as a folder.
    // Windows refuses to delete a folder that is not empty.
    BY_HANDLE_FILE_INFORMATION info{};
    bool ok = GetFileInformationByHandle(h, &info);
    ok = ok && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
    ok = ok && (dev == 0 || info.dwVolumeSerialNumber == dev) && (ino == 0 || IdOf(info) == ino);
    ok = ok && DeleteThrough(h);
    CloseHandle(h);
    return ok;
  }
  bool FolderExists(const std::string& path) override {
    if (path.empty()) return false;
    const DWORD a = GetFileAttributesW(LongPath(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }
  bool FileExists(const std::string& path) override {
    if (path.empty()) return false;
    const DWORD a = GetFileAttributesW(LongPath(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
  }

 private:
  struct Folder {
    HANDLE h = INVALID_HANDLE_VALUE;
    std::wstring path;
    uint64_t volume = 0;
  };

  // Lists the open folder through its own handle, file ids included, in the order the system
  // keeps the entries (the order a search delivers). False when the file system does not list
  // this way (some network redirectors); `complete` then is left alone.
  static bool ReadThroughHandle(const Folder& f, const std::function<void(FoundEntry&&)>& sink,
                                bool& complete) {
    std::vector<uint64_t> storage(8 * 1024);  // 64 KiB, aligned for the records
    auto* buffer = reinterpret_cast<unsigned char*>(storage.data());
    const DWORD size = static_cast<DWORD>(storage.size() * sizeof(uint64_t));
    FILE_INFO_BY_HANDLE_CLASS request = FileIdBothDirectoryRestartInfo;
    for (;;) {
      if (!GetFileInformationByHandleEx(f.h, request, buffer, size)) {
        const DWORD error = GetLastError();
        if (request == FileIdBothDirectoryRestartInfo &&
            (error == ERROR_INVALID_PARAMETER || error == ERROR_NOT_SUPPORTED ||
             error == ERROR_INVALID_FUNCTION || error == ERROR_INVALID_LEVEL)) {
          return false;
        }
        complete = error == ERROR_NO_MORE_FILES || error == ERROR_FILE_NOT_FOUND;
        return true;
      }
      request = FileIdBothDirectoryInfo;
      size_t at = 0;
      for (;;) {
        const auto* e = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer + at);
        const std::u16string wide(reinterpret_cast<const char16_t*>(e->FileName),
                                  e->FileNameLength / sizeof(wchar_t));
        if (wide != u"." && wide != u"..") {
          FoundEntry found;
          found.name = Utf16ToUtf8(wide);
          found.attr = static_cast<int32_t>(e->FileAttributes);
          found.fileDate = DosDateOf(FileTimeOf(e->LastWriteTime));
          found.dev = f.volume;
          found.ino = static_cast<uint64_t>(e->FileId.QuadPart);
          sink(std::move(found));
        }
        if (e->NextEntryOffset == 0) break;
        at += e->NextEntryOffset;
      }
    }
  }

  // The same listing by a search on the folder's path, where the handle can't list.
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
      e.ino = FolderIdOf(Child(f.path, e.name), data.dwFileAttributes);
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

  static HANDLE OpenForDelete(const std::wstring& path) {
    return CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  }

  static bool DeleteThrough(HANDLE h) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    return SetFileInformationByHandle(h, FileDispositionInfo, &disposition, sizeof disposition);
  }

  Handle Keep(const std::wstring& path, DWORD flags) {
    const HANDLE h = CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      return error == ERROR_TOO_MANY_OPEN_FILES || error == ERROR_NO_SYSTEM_RESOURCES
                 ? kOutOfHandles
                 : kNoHandle;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const DWORD unwanted =
        (flags & FILE_FLAG_OPEN_REPARSE_POINT) ? FILE_ATTRIBUTE_REPARSE_POINT : 0;
    if (!GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (info.dwFileAttributes & unwanted) != 0) {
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
    folders_[static_cast<size_t>(slot)] = Folder{h, path, info.dwVolumeSerialNumber};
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
};

}  // namespace

FileSystem& SystemFileSystem() {
  static Win32FileSystem fs;
  return fs;
}

}  // namespace qm

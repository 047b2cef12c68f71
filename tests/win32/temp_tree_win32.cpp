// Temporary real-disk trees for tests, on Windows: a fresh folder under the temporary folder,
// written through \\?\ paths (so deep chains and long names work), with local write times set
// by SetFileTime, and removed whole, read-only files and reparse points included.
#include <windows.h>

#include <atomic>
#include <stdexcept>
#include <string>

#include "platform/win32/wide.h"
#include "tests/temp_tree.h"
#include "tests/win32/utc_of_local.h"

namespace qm::test {
namespace {

// An absolute path (drive letter first) in the form Windows takes at any length; any other
// path as given.
std::wstring Long(const std::string& path) {
  const std::wstring w = Wide(path);
  if (w.size() >= 3 && w[1] == L':' && w[2] == L'\\') return L"\\\\?\\" + w;
  return w;
}

std::runtime_error Failure(const char* what, const std::string& path) {
  return std::runtime_error(std::string(what) + " failed (" + std::to_string(GetLastError()) +
                            "): " + path);
}

// Empties and removes a folder without recursion (trees thousands deep are made here): goes
// down to a folder with no subfolder left, clears it, removes it and goes up again. A reparse
// point is removed itself, never entered.
void RemoveTree(std::wstring folder) {
  const size_t rootLength = folder.size();
  for (;;) {
    std::wstring down;
    WIN32_FIND_DATAW d{};
    const HANDLE s = FindFirstFileW((folder + L"\\*").c_str(), &d);
    if (s != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring name = d.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring child = folder + L"\\" + name;
        if (d.dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
          SetFileAttributesW(child.c_str(), d.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY);
        }
        const bool isFolder = (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (isFolder && (d.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
          down = child;
          break;
        }
        if (isFolder) {
          RemoveDirectoryW(child.c_str());
        } else {
          DeleteFileW(child.c_str());
        }
      } while (FindNextFileW(s, &d));
      FindClose(s);
    }
    if (!down.empty()) {
      folder = down;
      continue;
    }
    SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
    const bool removed = RemoveDirectoryW(folder.c_str()) != 0;
    if (folder.size() <= rootLength || !removed) return;  // the root, or something held open
    folder.resize(folder.rfind(L'\\'));
  }
}

}  // namespace

TempTree::TempTree() {
  static std::atomic<unsigned> counter{0};
  wchar_t tmp[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, tmp);
  if (n == 0 || n > MAX_PATH) throw std::runtime_error("GetTempPathW failed");
  std::wstring base(tmp, n);
  if (!base.empty() && base.back() == L'\\') base.pop_back();
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const std::wstring name = base + L"\\quillmoor-" + std::to_wstring(GetCurrentProcessId()) +
                              L"-" + std::to_wstring(counter++);
    if (CreateDirectoryW((L"\\\\?\\" + name).c_str(), nullptr)) {
      path_ = Narrow(name);
      return;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  throw Failure("CreateDirectoryW", Narrow(base));
}

TempTree::~TempTree() {
  RemoveTree(Long(path_));
}

void TempTree::Folder(const std::string& rel) {
  const std::string full = *this / rel;
  // Each missing folder on the way, from the top down.
  for (size_t at = path_.size() + 1; at <= full.size(); ++at) {
    if (at < full.size() && full[at] != kPathSeparator) continue;
    const std::string part = full.substr(0, at);
    if (!CreateDirectoryW(Long(part).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
      throw Failure("CreateDirectoryW", part);
    }
  }
}

namespace {

FILETIME UtcOfLocal(const CivilTime& t, const std::string& path) {
  SYSTEMTIME local{};
  local.wYear = static_cast<WORD>(t.year);
  local.wMonth = static_cast<WORD>(t.month);
  local.wDay = static_cast<WORD>(t.day);
  local.wHour = static_cast<WORD>(t.hour);
  local.wMinute = static_cast<WORD>(t.minute);
  local.wSecond = static_cast<WORD>(t.second);
  FILETIME utc{};
  if (!UtcOfLocalTime(local, utc)) {
    throw Failure("SystemTimeToFileTime", path);
  }
  return utc;
}

}  // namespace

// Written and dated through one handle: each call costs a round trip under Wine, and tests
// make thousands of files.
void TempTree::File(const std::string& rel, const CivilTime& written, const std::string& content) {
  const std::string path = *this / rel;
  const FILETIME utc = UtcOfLocal(written, path);
  const auto create = [&path] {
    return CreateFileW(Long(path).c_str(), GENERIC_WRITE | FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ,
                       nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  HANDLE h = create();
  if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_PATH_NOT_FOUND) {
    const std::string native = Native(rel);
    Folder(native.substr(0, native.rfind(kPathSeparator)));
    h = create();
  }
  if (h == INVALID_HANDLE_VALUE) throw Failure("CreateFileW", path);
  DWORD n = 0;
  const bool ok = (content.empty() ||
                   (WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &n, nullptr) &&
                    n == content.size())) &&
                  SetFileTime(h, nullptr, &utc, &utc);
  CloseHandle(h);
  if (!ok) throw Failure("WriteFile", path);
}

void TempTree::SetTime(const std::string& rel, const CivilTime& t) {
  const std::string path = *this / rel;
  const FILETIME utc = UtcOfLocal(t, path);
  const HANDLE h =
      CreateFileW(Long(path).c_str(), FILE_WRITE_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw Failure("CreateFileW", path);
  const bool set = SetFileTime(h, nullptr, &utc, &utc) != 0;
  CloseHandle(h);
  if (!set) throw Failure("SetFileTime", path);
}

bool TempTree::Exists(const std::string& rel) const {
  return PathExists(*this / rel);
}

void TempTree::MarkHidden(const std::string& rel) {
  const std::wstring path = Long(*this / rel);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      !SetFileAttributesW(path.c_str(), attributes | FILE_ATTRIBUTE_HIDDEN)) {
    throw Failure("SetFileAttributesW", *this / rel);
  }
}

void TempTree::MakeReadOnly(const std::string& rel) {
  const std::wstring path = Long(*this / rel);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      !SetFileAttributesW(path.c_str(), attributes | FILE_ATTRIBUTE_READONLY)) {
    throw Failure("SetFileAttributesW", *this / rel);
  }
}

bool TempTree::LinkFolder(const std::string& rel, const std::string& target) {
  const std::wstring link = Long(*this / rel);
  if (!CreateSymbolicLinkW(
          link.c_str(), Long(target).c_str(),
          SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
    return false;
  }
  // Only a reparse point counts: a call that made something else (or nothing) made no link.
  const DWORD attributes = GetFileAttributesW(link.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    return true;
  }
  RemoveDirectoryW(link.c_str());
  return false;
}

bool PathExists(const std::string& path) {
  return GetFileAttributesW(Long(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string ReadBytes(const std::string& path) {
  const HANDLE h = CreateFileW(Long(path).c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return {};
  std::string bytes;
  char buffer[65536];
  DWORD n = 0;
  while (ReadFile(h, buffer, sizeof buffer, &n, nullptr) && n > 0) bytes.append(buffer, n);
  CloseHandle(h);
  return bytes;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  const HANDLE h = CreateFileW(Long(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  DWORD n = 0;
  if (!bytes.empty()) WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
  CloseHandle(h);
}

}  // namespace qm::test

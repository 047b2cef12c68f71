// The \\?\ form of paths; see the header.
#include "platform/win32/long_path.h"

#include <windows.h>

#include <algorithm>

#include "platform/win32/wide.h"

namespace qm {
namespace {

std::wstring FullLongPath(const std::wstring& path) {
  if (path.rfind(L"\\\\?\\", 0) == 0) return path;
  const DWORD need = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (need == 0) return path;
  std::wstring full(need, L'\0');
  const DWORD got = GetFullPathNameW(path.c_str(), need, full.data(), nullptr);
  if (got == 0 || got >= need) return path;
  full.resize(got);
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

// "\\?\Q:\" or "\\?\UNC\server\share\": without its separator it would name the volume or
// the share itself, not the folder at its top.
bool IsRoot(const std::wstring& full) {
  if (full.rfind(L"\\\\?\\UNC\\", 0) == 0) {
    return std::count(full.begin() + 8, full.end(), L'\\') <= 2;
  }
  return full.size() <= 7;
}

}  // namespace

std::wstring LongPath(const std::string& utf8) {
  return FullLongPath(Wide(utf8));
}

std::wstring SearchedFolder(const std::string& utf8) {
  std::wstring path = Wide(utf8);
  if (path.empty() || path.rfind(L"\\\\?\\", 0) == 0) return path;
  if (path.back() != L'\\' && path.back() != L'/') path += L'\\';
  path = FullLongPath(path);
  while (path.size() > 4 && path.back() == L'\\' && !IsRoot(path)) path.pop_back();
  return path;
}

std::wstring PathForOpen(const std::string& utf8) {
  const std::wstring path = Wide(utf8);
  // The plain form ends at MAX_PATH; device paths (\\.\) have no long form.
  const bool device = path.rfind(L"\\\\.\\", 0) == 0 || path.rfind(L"\\\\?\\", 0) == 0;
  if (path.size() < MAX_PATH - 12 || device) return path;
  return LongPath(utf8);
}

}  // namespace qm

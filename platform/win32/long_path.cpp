// The \\?\ form of paths; see the header.
#include "platform/win32/long_path.h"

#include <windows.h>

#include "platform/win32/wide.h"

namespace qm {
std::wstring LongPath(const std::string& utf8) {
  const std::wstring path = Wide(utf8);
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

std::wstring PathForOpen(const std::string& utf8) {
  const std::wstring path = Wide(utf8);
  // The plain form ends at MAX_PATH; device paths (\\.\) have no long form.
  const bool device = path.rfind(L"\\\\.\\", 0) == 0 || path.rfind(L"\\\\?\\", 0) == 0;
  if (path.size() < MAX_PATH - 12 || device) return path;
  return LongPath(utf8);
}

}  // namespace qm

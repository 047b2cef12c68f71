// The Windows program itself: the version Windows shows in its properties, its console.
#include <gtest/gtest.h>
#include <windows.h>

#include <cwchar>
#include <string>
#include <vector>

#include "platform/standard_streams.h"
#include "ui/ver_form.h"

namespace qm {
namespace {

std::wstring BesideThisProgram(const wchar_t* name) {
  wchar_t self[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self, n);
  return path.substr(0, path.find_last_of(L"\\/") + 1) + name;
}

// Each program: its version resource (the numbers and texts of project()), its manifest
// (no elevation, system DPI, common controls 6, the Windows versions it was made for) and, for
// the window program, its icon.
TEST(Win32Program, EachProgramCarriesItsVersionManifestAndIcon) {
  for (const wchar_t* name : {L"quillmoor.exe", L"quillmoor-ctl.exe", L"quillmoor-check.exe"}) {
    SCOPED_TRACE(std::string(name, name + wcslen(name)));
    const std::wstring exe = BesideThisProgram(name);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &ignored);
    ASSERT_GT(size, 0u) << "no version resource (error " << GetLastError() << ")";
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT len = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &len));
    const std::string numbers = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                                std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                                std::to_string(HIWORD(fixed->dwFileVersionLS));
    EXPECT_EQ("Version " + numbers, kVerVersion);
    auto text = [&](const wchar_t* key) {
      wchar_t* value = nullptr;
      const std::wstring path = std::wstring(L"\\StringFileInfo\\041104B0\\") + key;
      if (!VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &len)) {
        return std::wstring(L"(none)");
      }
      return std::wstring(value);
    };
    EXPECT_EQ(text(L"ProductVersion"), std::wstring(numbers.begin(), numbers.end()));
    EXPECT_EQ(text(L"OriginalFilename"), name);

    HMODULE image = LoadLibraryExW(exe.c_str(), nullptr,
                                   LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(image, nullptr);
    HRSRC found = FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(found, nullptr) << "no application manifest";
    const char* bytes = static_cast<const char*>(LockResource(LoadResource(image, found)));
    const std::string manifest(bytes, SizeofResource(image, found));
    for (const char* part :
         {"level=\"asInvoker\"", ">true</dpiAware>",
          "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
          "{e2011457-1546-43c5-a5fe-008deee3d3f0}", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
          "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
          "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}) {
      EXPECT_NE(manifest.find(part), std::string::npos) << part << " not in\n" << manifest;
    }
    const bool window = std::wstring(name) == L"quillmoor.exe";
    EXPECT_EQ(FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14)) != nullptr, window)
        << "icon group";
    if (window) {
      HICON icon = static_cast<HICON>(
          LoadImageW(image, MAKEINTRESOURCEW(1), IMAGE_ICON, 32, 32, LR_DEFAULTCOLOR));
      EXPECT_NE(icon, nullptr);
      if (icon != nullptr) DestroyIcon(icon);
    }
    FreeLibrary(image);
  }
}

// The console shows the UTF-8 the program writes, and the shell gets its own code page back.
TEST(Win32Program, TheConsoleTakesUtf8WhileTheProgramWrites) {
  const bool own = GetConsoleOutputCP() == 0 && AllocConsole();
  const UINT before = GetConsoleOutputCP();
  if (before == 0) GTEST_SKIP() << "no console here";
  ASSERT_TRUE(SetConsoleOutputCP(932));
  {
    const Utf8Console utf8;
    EXPECT_EQ(GetConsoleOutputCP(), static_cast<UINT>(CP_UTF8));
  }
  EXPECT_EQ(GetConsoleOutputCP(), 932u);
  SetConsoleOutputCP(before);
  if (own) FreeConsole();
}

}  // namespace
}  // namespace qm

// The Windows program itself: the version Windows shows in its properties, its console.
#include <gtest/gtest.h>
#include <windows.h>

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

TEST(Win32Program, CarriesItsVersion) {
  const std::wstring exe = BesideThisProgram(L"quillmoor.exe");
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

  wchar_t* text = nullptr;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\StringFileInfo\\041104B0\\ProductVersion",
                             reinterpret_cast<void**>(&text), &len));
  EXPECT_EQ(L"Version " + std::wstring(text),
            std::wstring(L"Version ") + std::wstring(numbers.begin(), numbers.end()));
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

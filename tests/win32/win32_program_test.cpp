// The Windows program itself: the version Windows shows in its properties, its console, and
// how the console session ends on Ctrl+C, Ctrl+Break and the end of the user's session.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "base/calendar.h"
#include "platform/cp932_codec.h"
#include "platform/win32/wide.h"
#include "tests/temp_tree.h"
#include "ui/design.h"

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
    EXPECT_EQ("Version " + numbers, design::kAbout.labels[1].text);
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

// quillmoor.exe on the console session in automatic mode over an empty folder, logging beside
// it; ended from outside during its three-second countdown.
class ProgramRun : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t tmp[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, tmp), 0u);
    dir_ = std::wstring(tmp) + L"qm_run_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
           std::to_wstring(++count_);
    CreateDirectoryW(dir_.c_str(), nullptr);
    ASSERT_TRUE(CreateDirectoryW((dir_ + L"\\data").c_str(), nullptr));
  }
  void TearDown() override {
    if (pi_.hProcess != nullptr) {
      TerminateProcess(pi_.hProcess, 1);
      CloseHandle(pi_.hProcess);
      CloseHandle(pi_.hThread);
    }
    DeleteFileW(Log().c_str());
    RemoveDirectoryW((dir_ + L"\\data").c_str());
    RemoveDirectoryW(dir_.c_str());
  }
  std::wstring Log() const { return dir_ + L"\\run.log"; }

  // Starts the program and waits until it has logged its settings (the countdown runs).
  void Start(DWORD flags) {
    std::wstring command = L"\"" + BesideThisProgram(L"quillmoor.exe") + L"\" \"PATH=" + dir_ +
                           L"\\data\" DAYS=30 \"LOG=" + Log() + L"\"";
    SetEnvironmentVariableW(L"QUILLMOOR_CONSOLE", L"1");
    STARTUPINFOW si{};
    si.cb = sizeof si;
    const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, flags,
                                        nullptr, nullptr, &si, &pi_);
    SetEnvironmentVariableW(L"QUILLMOOR_CONSOLE", nullptr);
    ASSERT_TRUE(started) << GetLastError();
    for (int i = 0; i < 100 && Text().find(EncodeCp932("処理方法")) == std::string::npos; ++i) {
      Sleep(20);
    }
    ASSERT_NE(Text().find(EncodeCp932("処理方法")), std::string::npos) << "no settings logged";
  }
  // The program's exit status once it ended by itself.
  DWORD Ended() {
    EXPECT_EQ(WaitForSingleObject(pi_.hProcess, 20000), WAIT_OBJECT_0);
    DWORD status = 259;
    GetExitCodeProcess(pi_.hProcess, &status);
    return status;
  }
  std::string Text() const { return test::ReadBytes(Narrow(Log())); }
  bool EndsWithTheClosingLine() const {
    const std::string last = EncodeCp932("Quillmoor削除終了しました") + "\r\n";
    const std::string text = Text();
    return text.size() >= last.size() &&
           text.compare(text.size() - last.size(), last.size(), last) == 0;
  }

  static int count_;
  std::wstring dir_;
  PROCESS_INFORMATION pi_{};
};
int ProgramRun::count_ = 0;

BOOL WINAPI IgnoreControl(DWORD) {
  return TRUE;
}

// Ctrl+C to the whole console (this test takes its own share quietly), then Ctrl+Break to the
// program's own group: each is a close request, never the end of the process.
TEST_F(ProgramRun, CtrlCAndCtrlBreakCloseWithTheClosingLineAndStatusZero) {
  const bool own = GetConsoleOutputCP() == 0 && AllocConsole();
  if (GetConsoleOutputCP() == 0) GTEST_SKIP() << "no console here";
  SetConsoleCtrlHandler(IgnoreControl, TRUE);
  Start(0);
  const bool sent = GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
  if (sent) {
    EXPECT_EQ(Ended(), 0u);
    EXPECT_TRUE(EndsWithTheClosingLine()) << Text();
  }
  SetConsoleCtrlHandler(IgnoreControl, FALSE);
  if (!sent) GTEST_SKIP() << "this console sends no Ctrl+C (error " << GetLastError() << ")";

  CloseHandle(pi_.hProcess);
  CloseHandle(pi_.hThread);
  pi_ = {};
  DeleteFileW(Log().c_str());
  Start(CREATE_NEW_PROCESS_GROUP);
  if (!GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, pi_.dwProcessId)) {
    GTEST_SKIP() << "this console sends no Ctrl+Break to a group (error " << GetLastError() << ")";
  }
  EXPECT_EQ(Ended(), 0u);
  EXPECT_TRUE(EndsWithTheClosingLine()) << Text();
  if (own) FreeConsole();
}

// Logoff and shutdown reach a program with windows as WM_ENDSESSION: the console session's
// hidden window takes it as a close request, and the process ends with the closing line.
TEST_F(ProgramRun, TheSessionsEndClosesTheConsoleSessionWithTheClosingLine) {
  Start(0);
  HWND w = nullptr;
  for (int i = 0; i < 100 && w == nullptr; ++i) {
    for (HWND c = FindWindowW(L"QuillmoorConsoleSession", nullptr); c != nullptr && w == nullptr;
         c = FindWindowExW(nullptr, c, L"QuillmoorConsoleSession", nullptr)) {
      DWORD pid = 0;
      GetWindowThreadProcessId(c, &pid);
      if (pid == pi_.dwProcessId) w = c;
    }
    if (w == nullptr) Sleep(20);
  }
  if (w == nullptr) {
    // Where this process can make a window, the program could too.
    const HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                       nullptr, nullptr);
    if (probe == nullptr) GTEST_SKIP() << "no windows here";
    DestroyWindow(probe);
    FAIL() << "the console session has no window that takes the session's end";
  }
  DWORD_PTR result = 0;
  EXPECT_NE(
      SendMessageTimeoutW(w, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_BLOCK, 5000, &result),
      0);
  EXPECT_EQ(result, static_cast<DWORD_PTR>(TRUE));
  // It answers only by ending: the message times out or fails with the window gone.
  SendMessageTimeoutW(w, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_BLOCK, 10000, &result);
  EXPECT_EQ(Ended(), 0u);
  EXPECT_TRUE(EndsWithTheClosingLine()) << Text();
}

// A folder of its own for one whole run of quillmoor.exe on the console session.
class WholeRun : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t tmp[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, tmp), 0u);
    dir_ = std::wstring(tmp) + L"qm_whole_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
           std::to_wstring(++count_);
    CreateDirectoryW(dir_.c_str(), nullptr);
    ASSERT_TRUE(CreateDirectoryW(Data().c_str(), nullptr));
  }
  void TearDown() override {
    for (const wchar_t* name : {L"\\out.txt", L"\\err.txt", L"\\run.log"}) {
      DeleteFileW((dir_ + name).c_str());
    }
    for (const wchar_t* name : {L"\\old.txt", L"\\new.txt"}) DeleteFileW((Data() + name).c_str());
    RemoveDirectoryW(Data().c_str());
    RemoveDirectoryW(dir_.c_str());
  }
  std::wstring Data() const { return dir_ + L"\\" + folder_; }

  static HANDLE Inheritable(const std::wstring& path) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  static std::string Read(const std::wstring& path) { return test::ReadBytes(Narrow(path)); }

  // Runs quillmoor.exe on the console session in automatic mode to its end: standard output
  // into out.txt, standard error into err.txt where `errToFile`, else left to the console.
  void Run(const std::wstring& options, bool errToFile, DWORD flags) {
    const std::wstring command = L"\"" + BesideThisProgram(L"quillmoor.exe") + L"\" \"PATH=" +
                                 Data() + L"\" DAYS=30 " + options;
    std::wstring line = command;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = Inheritable(dir_ + L"\\out.txt");
    si.hStdError = errToFile ? Inheritable(dir_ + L"\\err.txt") : nullptr;
    PROCESS_INFORMATION pi{};
    SetEnvironmentVariableW(L"QUILLMOOR_CONSOLE", L"1");
    const BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, flags,
                                        nullptr, nullptr, &si, &pi);
    SetEnvironmentVariableW(L"QUILLMOOR_CONSOLE", nullptr);
    CloseHandle(si.hStdOutput);
    if (si.hStdError != nullptr) CloseHandle(si.hStdError);
    ASSERT_TRUE(started) << GetLastError();
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 30000), WAIT_OBJECT_0);
    DWORD status = 259;
    GetExitCodeProcess(pi.hProcess, &status);
    EXPECT_EQ(status, 0u);
    TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
  }

  std::wstring dir_;
  std::wstring folder_ = L"d\u00E9j\u00E0";
  static int count_;
};
int WholeRun::count_ = 0;

// The bytes of a text in a code page, or empty where the page lacks a character of it.
std::string InCodePage(const std::wstring& text, UINT page) {
  BOOL lacking = FALSE;
  const int n = WideCharToMultiByte(page, WC_NO_BEST_FIT_CHARS, text.c_str(),
                                    static_cast<int>(text.size()), nullptr, 0, nullptr, &lacking);
  std::string bytes(n, '\0');
  WideCharToMultiByte(page, WC_NO_BEST_FIT_CHARS, text.c_str(), static_cast<int>(text.size()),
                      bytes.data(), n, nullptr, &lacking);
  return lacking ? std::string() : bytes;
}

// Redirected to a file beside a console, the program writes in the console's code page, as
// `type` and PowerShell 5.1 read it; the console keeps its code page throughout. Wine makes a
// console only where it has a display: scripts/build-windows runs this again on one.
TEST_F(WholeRun, RedirectedTextIsInTheConsolesCodePage) {
  // Under Wine a program started without one has a console that takes no code page.
  const bool own = GetConsoleOutputCP() == 0 && (FreeConsole(), AllocConsole());
  const UINT before = GetConsoleOutputCP();
  if (before == 0) {
    if (own) FreeConsole();
    GTEST_SKIP() << "no console here";
  }
  ASSERT_TRUE(SetConsoleOutputCP(932));
  Run(L"", false, 0);
  EXPECT_EQ(GetConsoleOutputCP(), 932u);
  SetConsoleOutputCP(before);
  if (own) FreeConsole();
  const std::string out = Read(dir_ + L"\\out.txt");
  EXPECT_NE(out.find(InCodePage(L" \u30C7\u30A3\u30EC\u30AF\u30C8\u30EA  ", 932)),
            std::string::npos)
      << out;
  // "é" and "à" are not in code page 932: they stay visible as escapes.
  EXPECT_NE(out.find("d\\u{E9}j\\u{E0}"), std::string::npos) << out;
}

// Without any console, redirected text is in the system's ANSI code page.
TEST_F(WholeRun, WithoutAConsoleTextIsInTheAnsiCodePage) {
  Run(L"", true, DETACHED_PROCESS);
  const std::string out = Read(dir_ + L"\\out.txt");
  const std::string folder = InCodePage(L"d\u00E9j\u00E0", GetACP());
  if (GetACP() == CP_UTF8 || folder.empty()) GTEST_SKIP() << "code page " << GetACP();
  EXPECT_NE(out.find(InCodePage(Data(), GetACP())), std::string::npos) << out;
  EXPECT_EQ(out.find("d\xC3\xA9j\xC3\xA0"), std::string::npos) << out;  // not UTF-8
}

// The user's date and time separators in every date and time the run writes, and the cutoff
// read back from the date label with them: the old file goes, the new one stays. Needs a locale
// whose separators differ, so scripts/build-windows runs this group again under
// LC_ALL=fi_FI.UTF-8 (Wine takes it for the user's locale: "." for both).
class Win32FinnishLocale : public WholeRun {
 protected:
  void SetUp() override {
    const char* locale = std::getenv("LC_ALL");
    if (locale == nullptr || std::string(locale) != "fi_FI.UTF-8") {
      GTEST_SKIP() << "run with LC_ALL=fi_FI.UTF-8 (scripts/build-windows does)";
    }
    folder_ = L"data";  // Wine's file names are ASCII where the host lacks the locale
    WholeRun::SetUp();
  }
  void Write(const std::wstring& name, const SYSTEMTIME& utc) {
    const HANDLE h = CreateFileW((Data() + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FILETIME ft{};
    SystemTimeToFileTime(&utc, &ft);
    SetFileTime(h, nullptr, nullptr, &ft);
    CloseHandle(h);
  }
};

TEST_F(Win32FinnishLocale, AWholeRunUsesTheUsersSeparators) {
  SYSTEMTIME old{};
  old.wYear = 2000, old.wMonth = 1, old.wDay = 2, old.wHour = 3, old.wMinute = 4;
  SYSTEMTIME now{};
  GetSystemTime(&now);
  Write(L"\\old.txt", old);
  Write(L"\\new.txt", now);
  Run(L"\"LOGX=" + dir_ + L"\\run.log\"", true, 0);
  EXPECT_EQ(GetFileAttributesW((Data() + L"\\old.txt").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(GetFileAttributesW((Data() + L"\\new.txt").c_str()), INVALID_FILE_ATTRIBUTES);

  const std::string log = Read(dir_ + L"\\run.log");
  ASSERT_FALSE(log.empty());
  size_t lines = 0;
  for (size_t at = 0; at < log.size(); at = log.find('\n', at) + 1) {
    ++lines;
    const std::string stamp = log.substr(at, 20);
    // "yyyy.mm.dd hh.nn.ss "
    for (const size_t i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18}) {
      EXPECT_TRUE(stamp[i] >= '0' && stamp[i] <= '9') << stamp;
    }
    EXPECT_EQ(stamp.substr(4, 1) + stamp.substr(7, 1) + stamp.substr(10, 1) + stamp.substr(13, 1) +
                  stamp.substr(16, 1) + stamp.substr(19, 1),
              ".. .. ")
        << stamp;
    if (log.find('\n', at) == std::string::npos) break;
  }
  EXPECT_GT(lines, 5u);
  // The old file as the listing shows it (the run deleted it), local time written in UTC 03:04
  // of a winter day in whatever zone: only its date and the separators are checked.
  EXPECT_NE(log.find("2000.01.02 "), std::string::npos) << log;
  EXPECT_EQ(log.find("2000/01/02"), std::string::npos) << log;
  SYSTEMTIME today{};
  GetLocalTime(&today);
  char cutoff[16];
  const int64_t days = DaysFromCivil(today.wYear, today.wMonth, today.wDay) - 30;
  const CivilTime c = CivilFromDays(days);
  std::snprintf(cutoff, sizeof cutoff, "%04d.%02d.%02d", c.year, c.month, c.day);
  EXPECT_NE(log.find(cutoff), std::string::npos) << cutoff << "\n" << log;
  EXPECT_NE(Read(dir_ + L"\\out.txt").find(cutoff), std::string::npos);
}

}  // namespace
}  // namespace qm

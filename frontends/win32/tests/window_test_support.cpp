// The window test support.
#include "frontends/win32/tests/window_test_support.h"

#include <fstream>
#include <sstream>
#include <thread>

#include "base/utf16.h"

namespace qm::win32::test {

// Checks the condition before each deadline test, so a condition that already holds returns true
// even with a zero timeout. Between checks it dispatches every message queued for this thread and
// then sleeps 20 ms, so windows owned by this thread keep working while the caller waits.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// The conversion goes through UTF-16 and copies code units one by one, which holds because wchar_t
// is 16 bits on Windows.
std::wstring W(const std::string& utf8) {
  const std::u16string u = Utf8ToUtf16(utf8);
  return std::wstring(u.begin(), u.end());
}

std::string U(const std::wstring& wide) {
  return Utf16ToUtf8(std::u16string(wide.begin(), wide.end()));
}

// A result of zero means the variable is unset, and a result of MAX_PATH or more is the size the
// buffer would have needed. Either case falls back to the relative folder.
std::wstring ScreenshotDir() {
  wchar_t dir[MAX_PATH];
  const DWORD n = GetEnvironmentVariableW(L"QUILLMOOR_SCREENSHOT_DIR", dir, MAX_PATH);
  if (n > 0 && n < MAX_PATH) return dir;
  return L"screenshots";
}

// The process id together with a per-process serial gives each tree its own folder. GetTempPathW
// already ends in a backslash, so the name is appended directly.
TempTree::TempTree() {
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  static int serial = 0;
  root_ = U(tmp) + "qm_window_" + std::to_string(GetCurrentProcessId()) + "_" +
          std::to_string(++serial);
  CreateDirectoryW(W(root_).c_str(), nullptr);
}

namespace {

// Removes depth first and takes each folder away only after its contents. Attributes are reset so
// read-only files can be deleted too. Failures are ignored.
void RemoveAll(const std::wstring& path) {
  WIN32_FIND_DATAW d{};
  const HANDLE s = FindFirstFileW((path + L"\\*").c_str(), &d);
  if (s != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = d.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring full = path + L"\\" + name;
      if ((d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        RemoveAll(full);
      } else {
        SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(full.c_str());
      }
    } while (FindNextFileW(s, &d));
    FindClose(s);
  }
  RemoveDirectoryW(path.c_str());
}

}  // namespace

TempTree::~TempTree() {
  RemoveAll(W(root_));
}

void TempTree::Folder(const std::string& relative) {
  CreateDirectoryW(W(root_ + "\\" + relative).c_str(), nullptr);
}

// Writes four bytes and sets only the last-write time, to noon on 1 January of the year.
// SystemTimeToFileTime treats the SYSTEMTIME as UTC.
void TempTree::File(const std::string& relative, int year) {
  const HANDLE h = CreateFileW(W(root_ + "\\" + relative).c_str(), GENERIC_WRITE, 0, nullptr,
                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(h, "data", 4, &written, nullptr);
  SYSTEMTIME st = {};
  st.wYear = static_cast<WORD>(year);
  st.wMonth = 1;
  st.wDay = 1;
  st.wHour = 12;
  FILETIME ft;
  SystemTimeToFileTime(&st, &ft);
  SetFileTime(h, nullptr, nullptr, &ft);
  CloseHandle(h);
}

bool TempTree::Exists(const std::string& relative) const {
  return GetFileAttributesW(W(root_ + "\\" + relative).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The first cut drops the file name. The three further cuts climb to the build folder, so the path
// ends in that folder plus the name.
std::string ExeBeside(const std::wstring& name) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring dir = self;
  dir.resize(dir.find_last_of(L'\\'));
  // The tests live in frontends\win32\tests of the build folder; the programs at its top.
  for (int up = 0; up < 3; ++up) dir.resize(dir.find_last_of(L'\\'));
  return U(dir + L"\\" + name);
}

// An explicit exe comes first, then QUILLMOOR_EXE, then the program beside the build. The command
// line repeats the quoted path as its first argument. When creation fails, pi_ is zeroed so the
// destructor and WaitExit see no process.
Program::Program(const std::string& params, const std::string& exe) {
  std::string path = exe;
  if (path.empty()) {
    wchar_t env[MAX_PATH];
    const DWORD n = GetEnvironmentVariableW(L"QUILLMOOR_EXE", env, MAX_PATH);
    path = n > 0 && n < MAX_PATH ? U(env) : ExeBeside(L"quillmoor.exe");
  }
  std::wstring line = L"\"" + W(path) + L"\" " + W(params);
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  if (!CreateProcessW(W(path).c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &si, &pi_)) {
    pi_ = {};
  }
}

Program::~Program() {
  if (pi_.hProcess == nullptr) return;
  // A child that is still running is ended with code 99. The wait that follows gives it up to 5 s
  // to go before the handles are closed.
  if (WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT) {
    TerminateProcess(pi_.hProcess, 99);
    WaitForSingleObject(pi_.hProcess, 5000);
  }
  CloseHandle(pi_.hThread);
  CloseHandle(pi_.hProcess);
}

// Waits through WaitUntil, so this thread's messages keep being dispatched. It returns -1 when
// there is no process or when the timeout forced a termination.
int Program::WaitExit(std::chrono::milliseconds timeout) {
  if (pi_.hProcess == nullptr) return -1;
  bool ended =
      WaitUntil([this] { return WaitForSingleObject(pi_.hProcess, 0) == WAIT_OBJECT_0; }, timeout);
  if (!ended) {
    TerminateProcess(pi_.hProcess, 99);
    WaitForSingleObject(pi_.hProcess, 5000);
    return -1;
  }
  DWORD code = 0;
  GetExitCodeProcess(pi_.hProcess, &code);
  return static_cast<int>(code);
}

namespace {

struct Search {
  DWORD pid;
  const wchar_t* cls;
  const wchar_t* caption;
  HWND found = nullptr;
};

// Returning FALSE stops the enumeration at the first match. A null caption accepts any text.
// EnumWindows visits top-level windows only.
BOOL CALLBACK Visit(HWND hwnd, LPARAM data) {
  auto* s = reinterpret_cast<Search*>(data);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid != s->pid) return TRUE;
  wchar_t cls[64];
  GetClassNameW(hwnd, cls, 64);
  if (std::wstring(cls) != s->cls) return TRUE;
  if (s->caption != nullptr && TextOf(hwnd) != s->caption) return TRUE;
  s->found = hwnd;
  return FALSE;
}

}  // namespace

HWND Program::FindWindowOf(const wchar_t* cls, const wchar_t* caption) const {
  Search s{pi_.dwProcessId, cls, caption};
  EnumWindows(Visit, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

HWND Program::WaitWindow(const wchar_t* cls, const wchar_t* caption,
                         std::chrono::milliseconds timeout) {
  HWND found = nullptr;
  WaitUntil(
      [&] {
        found = FindWindowOf(cls, caption);
        return found != nullptr && IsWindowVisible(found);
      },
      timeout);
  // The result of WaitUntil is not used, so visibility is checked again here. A window that was
  // found but never shown gives null.
  return found != nullptr && IsWindowVisible(found) ? found : nullptr;
}

// Reads the raw bytes as code page 932 and converts them to UTF-16. It strips the CR of CRLF
// endings and drops the 20-character timestamp. A missing or empty file gives no lines.
std::vector<std::string> LogLines(const std::string& path) {
  std::ifstream in(W(path).c_str(), std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string cp932 = bytes.str();
  std::vector<std::string> lines;
  if (cp932.empty()) return lines;
  const int n =
      MultiByteToWideChar(932, 0, cp932.data(), static_cast<int>(cp932.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(932, 0, cp932.data(), static_cast<int>(cp932.size()), wide.data(), n);
  std::wstringstream ws(wide);
  std::wstring line;
  while (std::getline(ws, line)) {
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    // "yyyy/mm/dd hh:nn:ss " in front of every line
    lines.push_back(U(line.size() >= 20 ? line.substr(20) : line));
  }
  return lines;
}

// Takes at most 511 characters. The timeout keeps a hung window in another process from blocking
// the test for more than 5 s. On failure the text stays empty.
std::wstring TextOf(HWND window) {
  wchar_t text[512] = {};
  SendMessageTimeoutW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                      5000, nullptr);
  return text;
}

// Gives screen coordinates, or an all-zero rectangle if the call fails.
RECT RectOf(HWND window) {
  RECT r = {};
  GetWindowRect(window, &r);
  return r;
}

}  // namespace qm::win32::test

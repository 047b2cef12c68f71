// What the window tests share: quillmoor.exe started as a process of its own and its windows
// found as another program finds them, a real folder tree with old and new files, the run log
// read back, and waiting with a deadline.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace qm::win32::test {

using namespace std::chrono_literals;

// Calls `done` until it holds or `timeout` passes, handling this thread's messages meanwhile.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s);

std::wstring W(const std::string& utf8);
std::string U(const std::wstring& wide);
// Where screenshots go (QUILLMOOR_SCREENSHOT_DIR, else the current folder's screenshots).
std::wstring ScreenshotDir();

// A folder under the temporary folder, removed with everything in it at the end.
class TempTree {
 public:
  TempTree();
  ~TempTree();
  std::string Path() const { return root_; }
  // A file written at `year`-01-01 (old ones are due for deletion).
  void File(const std::string& relative, int year);
  void Folder(const std::string& relative);
  bool Exists(const std::string& relative) const;

 private:
  std::string root_;
};

// quillmoor.exe (QUILLMOOR_EXE, else beside the build's root) with the given parameters.
class Program {
 public:
  explicit Program(const std::string& params, const std::string& exe = {});
  ~Program();
  DWORD Pid() const { return pi_.dwProcessId; }
  bool Started() const { return pi_.hProcess != nullptr; }
  bool Running() const { return WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT; }
  // The exit status, or -1 if it has not ended within `timeout` (it is then killed).
  int WaitExit(std::chrono::milliseconds timeout = 15s);
  // The process's visible top-level window of this class and caption, once there.
  HWND WaitWindow(const wchar_t* cls, const wchar_t* caption,
                  std::chrono::milliseconds timeout = 10s);
  // Any top-level window of this process with the class and caption, shown or not.
  HWND FindWindowOf(const wchar_t* cls, const wchar_t* caption) const;

 private:
  PROCESS_INFORMATION pi_ = {};
};

std::string ExeBeside(const std::wstring& name);
// The run log's lines, code page 932 read as UTF-8, CR LF removed; the time stamps dropped.
std::vector<std::string> LogLines(const std::string& path);
// The text of a window (a control of another process too).
std::wstring TextOf(HWND window);
RECT RectOf(HWND window);

}  // namespace qm::win32::test

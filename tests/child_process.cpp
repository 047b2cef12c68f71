// Starting the built programs and waiting for them, on each system.
#include "tests/child_process.h"

#ifdef _WIN32
#include <windows.h>

#include "base/utf16.h"
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdlib>

#include "tests/temp_tree.h"

namespace qm::test {

#ifdef _WIN32
std::string BuiltProgram(const std::string& name) {
  wchar_t self[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  const std::string path = Utf16ToUtf8(std::u16string(reinterpret_cast<char16_t*>(self), n));
  return path.substr(0, path.find_last_of("\\/") + 1) + name + ".exe";
}

Ran RunProgram(const std::string& program, const std::vector<std::string>& args) {
  // Each argument in double quotes: quillmoor removes them, CommandLineToArgvW too (no
  // argument here ends in a backslash).
  std::string line = "\"" + program + "\"";
  for (const std::string& a : args) line += " \"" + a + "\"";
  std::u16string wide = Utf8ToUtf16(line);
  TempTree io;
  const std::u16string outPath = Utf8ToUtf16(io / "out");
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE out = CreateFileW(reinterpret_cast<const wchar_t*>(outPath.c_str()), GENERIC_WRITE,
                           FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
  HANDLE in = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                          OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in;
  si.hStdOutput = out;
  si.hStdError = out;
  PROCESS_INFORMATION pi{};
  SetEnvironmentVariableW(L"QUILLMOOR_CONSOLE", L"1");
  Ran r;
  // Wine now and then refuses a start under load; a second try tells that from a real fault.
  bool started = false;
  DWORD error = 0;
  for (int attempt = 0; attempt < 2 && !started; ++attempt) {
    if (attempt > 0) Sleep(200);
    started = CreateProcessW(nullptr, reinterpret_cast<wchar_t*>(wide.data()), nullptr, nullptr,
                             TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi) != 0;
    if (!started) error = GetLastError();
  }
  if (started) {
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    r.status = static_cast<int>(code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  CloseHandle(in);
  CloseHandle(out);
  r.out = ReadBytes(io / "out");
  if (!started) r.out += "could not start " + program + ": error " + std::to_string(error);
  return r;
}

#else
std::string BuiltProgram(const std::string& name) {
  const char* bin = std::getenv(name == "quillmoor" ? "QUILLMOOR_BIN" : "QUILLMOOR_CHECK_BIN");
  if (bin != nullptr) return bin;
  // The build puts the other programs beside quillmoor, as they are installed; the build
  // tells where quillmoor is, so the test program runs alone as well as under ctest.
  const char* quillmoor = std::getenv("QUILLMOOR_BIN");
#ifdef QUILLMOOR_BUILT_BIN
  if (quillmoor == nullptr) quillmoor = QUILLMOOR_BUILT_BIN;
#endif
  if (quillmoor == nullptr) return "";
  const std::string beside(quillmoor);
  const size_t slash = beside.rfind('/');
  return slash == std::string::npos ? name : beside.substr(0, slash + 1) + name;
}

Ran RunProgram(const std::string& program, const std::vector<std::string>& args) {
  return RunProgram(program, args, {});
}

Ran RunProgram(const std::string& program, const std::vector<std::string>& args,
               const std::function<void()>& inChild) {
  TempTree io;
  const std::string outPath = io / "out";
  Ran r;
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    setenv("QUILLMOOR_CONSOLE", "1", 1);
    if (inChild) inChild();
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
    r.status = WEXITSTATUS(status);
  }
  r.out = ReadBytes(outPath);
  return r;
}

#endif

}  // namespace qm::test

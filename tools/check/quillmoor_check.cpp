// quillmoor-check [--max-age=MINUTES] LOG: turns the last run in a Quillmoor run log into an
// exit status a scheduler can see (the program's own is always 0) and one English line: on
// standard output for a good run, on standard error otherwise.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/standard_streams.h"
#include "tools/check/log_check.h"

#ifdef _WIN32
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include "base/utf16.h"
#endif

namespace {

const char* const kUsage =
    "usage: quillmoor-check [--max-age=MINUTES] LOG\n"
    "Exit status: 0 the last run in LOG ended normally, 1 it logged an error line,\n"
    "2 its target folder was missing, 3 it did not end, 4 LOG holds no run,\n"
    "5 LOG cannot be read, 6 the last run started more than MINUTES ago, 64 usage.\n";

// The arguments as UTF-8; on Windows from the wide command line, so any name arrives.
std::vector<std::string> Arguments(int argc, char** argv) {
#ifdef _WIN32
  (void)argc;
  (void)argv;
  int n = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &n);
  std::vector<std::string> args;
  for (int i = 1; wide != nullptr && i < n; ++i) {
    const std::wstring_view w(wide[i]);
    args.push_back(qm::Utf16ToUtf8(
        std::u16string_view(reinterpret_cast<const char16_t*>(w.data()), w.size())));
  }
  LocalFree(wide);
  return args;
#else
  return std::vector<std::string>(argv + 1, argv + argc);
#endif
}

std::FILE* OpenForReading(const std::string& path) {
#ifdef _WIN32
  const std::u16string wide = qm::Utf8ToUtf16(path);
  // The C runtime shares the file for reading and writing, so a log still being written opens.
  return _wfopen(reinterpret_cast<const wchar_t*>(wide.c_str()), L"rb");
#else
  return std::fopen(path.c_str(), "rb");
#endif
}

bool ReadAll(const std::string& path, std::string& bytes, std::string& error) {
  std::FILE* f = OpenForReading(path);
  if (f == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  char buffer[64 * 1024];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
  const bool failed = std::ferror(f) != 0;
  if (failed) error = std::strerror(errno);
  std::fclose(f);
  return !failed;
}

bool ParseMinutes(const std::string& text, long long& minutes) {
  if (text.empty() || text.size() > 9) return false;
  minutes = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    minutes = minutes * 10 + (c - '0');
  }
  return true;
}

int Finish(int status, const std::string& line) {
  qm::WriteText(status == qm::check::kGood ? stdout : stderr, line + "\n");
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  qm::OpenClosedStandardStreams();
  std::string log;
  long long maxAge = -1;
  for (const std::string& arg : Arguments(argc, argv)) {
    if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, stdout);
      return qm::check::kGood;
    }
    if (arg.rfind("--max-age=", 0) == 0 && ParseMinutes(arg.substr(10), maxAge)) continue;
    if (!log.empty() || arg.empty() || (arg[0] == '-' && arg != "-")) {
      std::fputs(kUsage, stderr);
      return qm::check::kUsage;
    }
    log = arg;
  }
  if (log.empty()) {
    std::fputs(kUsage, stderr);
    return qm::check::kUsage;
  }

  std::string bytes, error;
  if (!ReadAll(log, bytes, error)) {
    return Finish(qm::check::kUnreadable, log + ": cannot read the log: " + error);
  }
  const qm::check::RunSummary run = qm::check::CheckLog(bytes);
  const std::string line = qm::check::Describe(log, run);
  if (maxAge >= 0 && run.status != qm::check::kNoRun) {
    int64_t started = 0;
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    if (!qm::check::StartTime(run, started) || now - started > maxAge * 60) {
      return Finish(qm::check::kStale,
                    log + ": no run within the last " + std::to_string(maxAge) +
                        " minutes (a refused command line or a log that could not be opened " +
                        "leaves no trace); the last one: " + line.substr(log.size() + 2));
    }
  }
  return Finish(run.status, line);
}

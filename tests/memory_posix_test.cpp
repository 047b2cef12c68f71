// The real program cleans a chain 10,000 deep with 255-byte names within 128 MiB of address
// space (a POSIX resource limit).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/child_process.h"
#include "tests/fake_fs.h"
#include "tests/log_lines.h"
#include "tests/sanitizers.h"
#include "tests/script_app.h"
#include "tests/temp_tree.h"
#include "ui/form1.h"

namespace qm {
namespace {

using test::kSanitized;

// 10,000 folders, each named by 255 bytes and holding an old file: paths of 2.5 MB, which a
// list of full paths would need gigabytes for. The program runs under an address-space limit.
TEST(MemoryLimit, DeepChainOfLongNamesIsCleanedWithin128MiB) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
  const std::string program = test::BuiltProgram("quillmoor");
  if (program.empty()) GTEST_SKIP() << "QUILLMOOR_BIN not set";
  test::TempTree t;
  test::TempTree logDir;
  int dfd = open(t.Path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(dfd, 0);
  const struct timespec old[2] = {{978307200, 0}, {978307200, 0}};  // 2001
  for (int level = 0; level < 10000; ++level) {
    const int fd = openat(dfd, "old.dat", O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    futimens(fd, old);
    close(fd);
    std::string name(255, 'n');
    const std::string number = std::to_string(level);
    name.replace(0, number.size(), number);
    ASSERT_EQ(mkdirat(dfd, name.c_str(), 0755), 0);
    const int next = openat(dfd, name.c_str(), O_RDONLY | O_DIRECTORY);
    close(dfd);
    ASSERT_GE(next, 0);
    dfd = next;
  }
  close(dfd);

  const std::string log = logDir / "run.log";
  const test::Ran r = test::RunProgram(program, {"PATH=" + t.Path(), "DAYS=1", "LOG=" + log}, [] {
    const rlim_t limit = rlim_t{128} << 20;
    const struct rlimit as { limit, limit };
    setrlimit(RLIMIT_AS, &as);
  });
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<std::string> lines = test::LogLines(log);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2].rfind("一連の処理が終了しました", 0), 0u);
  EXPECT_EQ(lines.back(), "Quillmoor削除終了しました");
  for (const std::string& line : lines) EXPECT_EQ(line.find("■"), std::string::npos) << line;
  struct stat st {};
  EXPECT_NE(fstatat(AT_FDCWD, (t.Path() + "/old.dat").c_str(), &st, 0), 0);
  EXPECT_EQ(rmdir(t.Path().c_str()), 0) << "the target folder still holds something";
  mkdir(t.Path().c_str(), 0755);  // for the temporary tree's own removal
}

// A file system whose search takes every byte the process may still have, as a scan of a tree
// too large for memory does, and then fails for want of memory.
class MemoryEatingFileSystem : public test::FakeFileSystem {
 public:
  using FakeFileSystem::FakeFileSystem;
  bool ReadFolder(Handle, const std::function<void(FoundEntry&&)>&) override {
    try {
      for (;;) eaten.push_back(std::make_unique<char[]>(4096));
    } catch (const std::bad_alloc&) {
    }
    throw std::bad_alloc();
  }
  std::vector<std::unique_ptr<char[]>> eaten;
};

// With no memory left at all, the failed search still says so: its error line and the last
// stage reach the log, the error line the list box.
TEST(MemoryLimit, ScanOutOfMemoryStillLogsItsErrorLine) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
  test::TempTree logDir;
  const std::string log = logDir / "run.log";
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    MemoryEatingFileSystem fs("T");
    test::ScriptApp app;
    test::FakeClock clock({2026, 12, 11, 10, 0, 0, 0});
    TForm1 form({"PATH=T", "DAYS=30", "LOG=" + log}, app, fs, clock);
    if (!form.FormCreate()) _exit(2);
    // Some room beyond what the process holds now, all of which the search then takes.
    const std::string status = test::ReadBytes("/proc/self/status");
    const size_t at = status.find("VmSize:");
    if (at == std::string::npos) _exit(4);
    const rlim_t limit =
        (static_cast<rlim_t>(std::stoul(status.substr(at + 7))) << 10) + (16 << 20);
    const struct rlimit as { limit, limit };
    if (setrlimit(RLIMIT_AS, &as) != 0) _exit(3);
    clock.Advance(3000);
    try {
      form.Timer1Timer();
    } catch (...) {
      _exit(5);  // the failure path itself failed
    }
    const bool shown = form.ListBox1.Count() == 1 && form.ListBox1.Visible();
    fs.eaten.clear();
    form.Close();
    _exit(shown ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  const std::vector<std::string> lines = test::LogLines(log);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[lines.size() - 4], "ファイル検索処理中です");
  EXPECT_EQ(lines[lines.size() - 3], "■ファイル検索処理でエラーが発生しました■");
  EXPECT_EQ(lines[lines.size() - 2], "一連の処理が終了しました0秒");
  EXPECT_EQ(lines.back(), "Quillmoor削除終了しました");
}

}  // namespace
}  // namespace qm

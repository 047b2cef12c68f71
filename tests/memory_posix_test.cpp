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

#include "tests/log_lines.h"
#include "tests/temp_tree.h"

namespace qm {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// 10,000 folders, each named by 255 bytes and holding an old file: paths of 2.5 MB, which a
// list of full paths would need gigabytes for. The program runs under an address-space limit.
TEST(MemoryLimit, DeepChainOfLongNamesIsCleanedWithin128MiB) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
  const char* bin = std::getenv("QUILLMOOR_BIN");
  if (bin == nullptr) GTEST_SKIP() << "QUILLMOOR_BIN not set";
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
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    const rlim_t limit = rlim_t{128} << 20;
    const struct rlimit as { limit, limit };
    setrlimit(RLIMIT_AS, &as);
    setenv("QUILLMOOR_CONSOLE", "1", 1);
    const std::string path = "PATH=" + t.Path();
    const std::string logArg = "LOG=" + log;
    execl(bin, bin, path.c_str(), "DAYS=1", logArg.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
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

}  // namespace
}  // namespace qm

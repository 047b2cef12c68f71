// The console session on a file dated far beyond the calendar, which only some POSIX file systems
// (tmpfs, btrfs) keep.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <optional>

#include "tests/console_harness.h"
#include "tests/temp_tree.h"

namespace qm {
namespace {

using test::Console;
using test::TempTree;

// Sets a file's time to `seconds` since 1970; false when the file system does not keep it as
// given (ext4 stops at 2446).
bool SetFarTime(const std::string& path, int64_t seconds) {
  const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
  struct stat st {};
  return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0 && stat(path.c_str(), &st) == 0 &&
         st.st_mtim.tv_sec == seconds;
}

// tmpfs and btrfs store times far beyond any calendar year the C library names as an int; such
// a file lies in the future and is kept, whatever the test folder's file system.
TEST(ConsoleSession, FileFromTheFarFutureIsKept) {
  // 2147484047-01-01 UTC: the year no longer fits an int once 1900 is added to tm_year.
  const int64_t days = DaysFromCivil(INT_MAX, 1, 1) + 146097 - DaysFromCivil(1970, 1, 1);
  const int64_t far = days * 86400;
  const CivilTime old{2001, 1, 1, 0, 0, 0, 0};
  std::optional<TempTree> t;
  t.emplace();
  t->File("old", old);
  t->File("far", old);
  if (!SetFarTime(*t / "far", far)) {
    // The test folder's file system clamps such times; shared memory is tmpfs.
    const char* oldTmp = std::getenv("TMPDIR");
    const std::string keep = oldTmp != nullptr ? oldTmp : "";
    setenv("TMPDIR", "/dev/shm", 1);
    t.reset();
    try {
      t.emplace();
    } catch (...) {
      t.reset();
    }
    if (oldTmp != nullptr) {
      setenv("TMPDIR", keep.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
    if (!t) GTEST_SKIP() << "no folder to make a file on";
    t->File("old", old);
    t->File("far", old);
    if (!SetFarTime(*t / "far", far)) GTEST_SKIP() << "no file system here keeps such times";
  }
  TempTree logs;
  Console c;
  EXPECT_EQ(
      c.Run({"PATH=" + t->Path(), "DAYS=10", "LOG=" + (logs / "run.log")}, SystemFileSystem()), 0);
  EXPECT_FALSE(t->Exists("old"));
  EXPECT_TRUE(t->Exists("far")) << c.out.Text();
}

}  // namespace
}  // namespace qm

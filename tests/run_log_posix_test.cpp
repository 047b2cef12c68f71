// The run log where POSIX alone can show it: a FIFO without a reader, a second writer in
// another process, a pipe with a reader, and lines cut short by the file size limit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "tests/log_under_test.h"
#include "tests/temp_tree.h"

namespace qm {
namespace {

using test::kStamp;
using test::LogUnderTest;

// A FIFO without a reader: the open fails at once instead of waiting for one.
TEST(RunLog, FifoWithoutReaderFailsOpenAtOnce) {
  test::TempTree dir;
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
  alarm(20);  // a log open that hangs fails the test instead of stalling it
  for (int32_t renew : {-1, 0}) {
    LogUnderTest t(1, dir / "fifo", renew);
    EXPECT_FALSE(t.Open());
    EXPECT_EQ(t.log.Level(), -1);
    EXPECT_TRUE(t.log.WriteLog(0, "line"));
    EXPECT_TRUE(t.log.CloseLog());
  }
  alarm(0);
}

TEST(RunLog, SecondOpenerInAnotherProcessLoses) {
  test::TempTree dir;
  const std::string path = dir / "run.log";
  LogUnderTest first(0, path);
  ASSERT_TRUE(first.Open());
  ASSERT_TRUE(first.log.WriteLog(0, "first"));
  for (int32_t renew : {-1, 0}) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      LogUnderTest second(0, path, renew);
      const bool opened = second.Open();
      second.log.WriteLog(0, "second");
      second.log.CloseLog();
      _exit(!opened && second.log.Level() == -1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << renew;
  }
  ASSERT_TRUE(first.log.WriteLog(0, "again"));
  EXPECT_EQ(test::ReadBytes(path), kStamp + "first\r\n" + kStamp + "again\r\n");
  EXPECT_TRUE(first.log.CloseLog());
}

// A pipe or device is written like a file; there is nothing in it to empty.
TEST(RunLog, PipeWithReaderTakesTheLines) {
  test::TempTree dir;
  const std::string path = dir / "fifo";
  ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
  const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  LogUnderTest t(0, path, -1);
  ASSERT_TRUE(t.Open());
  EXPECT_TRUE(t.log.WriteLog(0, "piped"));
  EXPECT_TRUE(t.log.CloseLog());
  char buffer[64];
  const ssize_t n = read(reader, buffer, sizeof buffer);
  close(reader);
  EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0), kStamp + "piped\r\n");
}

// A file size limit makes every write fail: the line is lost, logging stays on, and the next
// line gets through once writing works again.
TEST(RunLog, LineThatCannotBeWrittenIsLostAndLoggingGoesOn) {
  test::TempTree dir;
  const std::string path = dir / "run.log";
  LogUnderTest t(1, path);
  ASSERT_TRUE(t.Open());
  ASSERT_TRUE(t.log.WriteLog(0, "before"));
  const std::string before = kStamp + "before\r\n";

  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  auto limitWrites = [&](bool on) {
    struct rlimit limit = old;
    if (on) limit.rlim_cur = before.size();
    setrlimit(RLIMIT_FSIZE, &limit);
  };
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  limitWrites(true);
  const bool lost = t.log.WriteLog(0, "lost");
  const bool buffered = t.log.WriteLog(1, "detail");
  limitWrites(false);
  const bool after = t.log.WriteLog(0, "after");
  ASSERT_TRUE(t.log.WriteLog(1, "unwritable"));
  limitWrites(true);
  const bool closed = t.log.CloseLog();
  limitWrites(false);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(lost);
  EXPECT_TRUE(buffered);
  EXPECT_TRUE(after);
  EXPECT_FALSE(closed);
  EXPECT_EQ(t.log.Level(), 1);
  EXPECT_EQ(test::ReadBytes(path), before + kStamp + "detail\r\n" + kStamp + "after\r\n");
}

// Limits the size of files this process writes for as long as it lives; SIGXFSZ is ignored so
// that writes past the limit fail instead of killing the test.
class FileSizeLimit {
 public:
  FileSizeLimit() : oldHandler_(std::signal(SIGXFSZ, SIG_IGN)) { getrlimit(RLIMIT_FSIZE, &old_); }
  ~FileSizeLimit() {
    Lift();
    std::signal(SIGXFSZ, oldHandler_);
  }
  void Set(size_t bytes) {
    struct rlimit limit = old_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  void Lift() { setrlimit(RLIMIT_FSIZE, &old_); }

 private:
  void (*oldHandler_)(int);
  struct rlimit old_ {};
};

// A disk that fills in the middle of a line (a normal line, or the buffered result lines
// written out together) keeps no fragment: the file ends with its last whole line, and lines
// written once space is back follow it directly (no gap), whether the log was created anew or
// is appended to.
TEST(RunLog, LineCutShortByAFullDiskLeavesNoFragment) {
  for (const int32_t renew : {-1, 0}) {
    SCOPED_TRACE(renew);
    test::TempTree dir;
    const std::string path = dir / "run.log";
    LogUnderTest t(1, path, renew);
    ASSERT_TRUE(t.Open());
    ASSERT_TRUE(t.log.WriteLog(0, "before"));
    const std::string before = kStamp + "before\r\n";
    const std::string detail = kStamp + "detail 1\r\n";
    FileSizeLimit limit;

    limit.Set(before.size() + 5);
    EXPECT_FALSE(t.log.WriteLog(0, "torn"));
    EXPECT_EQ(test::ReadBytes(path), before);

    limit.Set(before.size() + detail.size() + 7);
    ASSERT_TRUE(t.log.WriteLog(1, "detail 1"));
    ASSERT_TRUE(t.log.WriteLog(1, "detail 2"));
    EXPECT_FALSE(t.log.Flush());
    EXPECT_EQ(test::ReadBytes(path), before + detail);

    limit.Lift();
    EXPECT_TRUE(t.log.WriteLog(0, "after"));
    EXPECT_TRUE(t.log.CloseLog());
    EXPECT_EQ(test::ReadBytes(path), before + detail + kStamp + "after\r\n");
  }
}

}  // namespace
}  // namespace qm

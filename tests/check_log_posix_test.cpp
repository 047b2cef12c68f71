// quillmoor-check on logs of real runs only a POSIX process can give: a program killed with
// SIGKILL in the middle of its session, and a run left too few handles to search its tree.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include "base/calendar.h"
#include "platform/cp932_codec.h"
#include "tests/child_process.h"
#include "tests/sanitizers.h"
#include "tests/temp_tree.h"
#include "tools/check/log_check.h"

namespace qm {
namespace {

TEST(CheckLogKilled, AKilledRunDidNotEnd) {
  const std::string program = test::BuiltProgram("quillmoor");
  if (program.empty()) GTEST_SKIP() << "QUILLMOOR_BIN is not set";
  const char* bin = program.c_str();
  test::TempTree t;
  t.File("data/old.txt", CivilTime{2001, 1, 1, 0, 0, 0, 0});
  const std::string log = t / "run.log";
  int commands[2];
  ASSERT_EQ(pipe(commands), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(commands[0], 0);
    close(commands[1]);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    setenv("QUILLMOOR_CONSOLE", "1", 1);
    const std::string path = "PATH=" + t / "data", logArg = "LOGX=" + log;
    execl(bin, bin, path.c_str(), "DAYS=30", "DEBUG=1", logArg.c_str(), nullptr);
    _exit(127);
  }
  close(commands[0]);
  ASSERT_EQ(write(commands[1], "list\n", 5), 5);
  // The listing has ended once its last stage is logged; the session then waits for commands.
  const std::string listed = EncodeCp932("一連の処理が終了しました");
  for (int i = 0; i < 600 && test::ReadBytes(log).find(listed) == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  close(commands[1]);
  ASSERT_TRUE(WIFSIGNALED(status));
  const check::RunSummary run = check::CheckLog(test::ReadBytes(log));
  EXPECT_EQ(run.status, check::kNotEnded);
  EXPECT_EQ(run.lastStage, "all stages done");
  EXPECT_EQ(run.mode, check::Mode::kManual);
  EXPECT_TRUE(t.Exists("data/old.txt"));
}

// Five handles leave one beside the standard streams and the log: the search can't go below the
// target and fails through its error line, which the check reports as such.
TEST(CheckLogFewHandles, ASearchThatFailedIsAnErrorLine) {
  const std::string program = test::BuiltProgram("quillmoor");
  if (program.empty()) GTEST_SKIP() << "QUILLMOOR_BIN is not set";
  if (test::kSanitized) GTEST_SKIP() << "the sanitizers' runtime needs handles of its own";
  test::TempTree t;
  t.File("data/sub/old.txt", CivilTime{2001, 1, 1, 0, 0, 0, 0});
  const std::string log = t / "run.log";
  const test::Ran r =
      test::RunProgram(program, {"PATH=" + t / "data", "DAYS=30", "LOG=" + log}, [] {
        for (int fd = 3; fd < 1024; ++fd) close(fd);
        const struct rlimit few { 5, 5 };
        setrlimit(RLIMIT_NOFILE, &few);
      });
  ASSERT_EQ(r.status, 0) << r.out;
  const check::RunSummary run = check::CheckLog(test::ReadBytes(log));
  EXPECT_EQ(run.status, check::kErrorLine);
  EXPECT_TRUE(run.closed);
  ASSERT_EQ(run.errors.size(), 1u);
  EXPECT_TRUE(t.Exists("data/sub/old.txt"));
}

}  // namespace
}  // namespace qm

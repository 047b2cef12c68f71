// quillmoor-check on logs the program wrote: runs of the built program (good, missing target,
// appended with LOGRENEW=, cut short), and console sessions over a fake file system where a
// failure is needed on every system (a real run fails only where a POSIX process is starved of
// handles: check_log_posix_test).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/calendar.h"
#include "tests/child_process.h"
#include "tests/console_harness.h"
#include "tests/fake_fs.h"
#include "tests/temp_tree.h"
#include "tools/check/log_check.h"

namespace qm {
namespace {

using check::CheckLog;
using check::Describe;
using check::RunSummary;

const CivilTime kOldTime{2001, 1, 1, 0, 0, 0, 0};
const CivilTime kNewTime{2099, 1, 1, 0, 0, 0, 0};

class CheckLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    quillmoor_ = test::BuiltProgram("quillmoor");
    if (quillmoor_.empty()) GTEST_SKIP() << "QUILLMOOR_BIN is not set";
  }
  // An automatic run of the program over a tree with two old files, one in a folder it empties,
  // and a new one.
  void Run(const std::vector<std::string>& logArgs, const std::string& target = "data") {
    if (!t.Exists("data")) {
      t.File("data/old.txt", kOldTime);
      t.File("data/gone/old.txt", kOldTime);
      t.File("data/kept/new.txt", kNewTime);
    }
    std::vector<std::string> args{"PATH=" + t / target, "DAYS=30"};
    args.insert(args.end(), logArgs.begin(), logArgs.end());
    const test::Ran r = test::RunProgram(quillmoor_, args);
    ASSERT_EQ(r.status, 0) << r.out;
  }
  std::string Log() { return test::ReadBytes(t / "run.log"); }

  // A run that fails: its folder removal pass cannot format a date (month 0).
  void FailedRun(bool renew) {
    test::FakeFileSystem fs("/data");
    fs.At(fs.AddFile(fs.Root(), "broken", 0)).undeletable = true;
    test::Console c;
    std::vector<std::string> args{"PATH=/data", "DAYS=10", "LOGX=" + (t / "run.log")};
    if (renew) args.push_back("LOGRENEW=");
    EXPECT_EQ(c.Run(args, fs), 0);
  }

  std::string quillmoor_;
  test::TempTree t;
};

TEST_F(CheckLogTest, GoodRunsCountWhatADetailedLogLists) {
  Run({"LOGX=" + (t / "run.log")});
  ASSERT_FALSE(t.Exists("data/gone"));
  RunSummary run = CheckLog(Log());
  EXPECT_EQ(run.status, check::kGood);
  EXPECT_TRUE(run.closed);
  EXPECT_TRUE(run.listed);
  EXPECT_EQ(run.files, 2u);
  EXPECT_EQ(run.folders, 1u);
  EXPECT_EQ(run.start, Log().substr(0, 19));
  const std::string line = Describe("run.log", run);
  EXPECT_EQ(line, "run.log: run started " + run.start +
                      " (automatic) ended; 2 files and 1 folder removed; no errors");

  // A normal log lists no entries: nothing to count.
  t.File("data/old.txt", kOldTime);
  Run({"LOG=" + (t / "run.log")});
  run = CheckLog(Log());
  EXPECT_EQ(run.status, check::kGood);
  EXPECT_FALSE(run.listed);
  EXPECT_NE(Describe("run.log", run).find("; files and folders removed: not counted (LOG=);"),
            std::string::npos)
      << Describe("run.log", run);
}

TEST_F(CheckLogTest, AMissingTargetIsToldApart) {
  Run({"LOG=" + (t / "run.log")}, "absent");
  const RunSummary run = CheckLog(Log());
  EXPECT_EQ(run.status, check::kMissingTarget);
  EXPECT_NE(Describe("run.log", run).find("found no target folder and stopped: nothing deleted"),
            std::string::npos);
}

TEST_F(CheckLogTest, AnErrorLineFailsTheRunAndSaysWhichPass) {
  FailedRun(false);
  const RunSummary run = CheckLog(Log());
  EXPECT_EQ(run.status, check::kErrorLine);
  EXPECT_TRUE(run.closed);
  ASSERT_EQ(run.errors, std::vector<std::string>{"the folder removal pass failed"});
  EXPECT_NE(Describe("run.log", run).find("; 1 error: the folder removal pass failed"),
            std::string::npos)
      << Describe("run.log", run);
}

// A log cut anywhere before the closing line (a killed run, a full disk, a run still going)
// is a run that did not end; cut before its header is complete, it holds no run.
TEST_F(CheckLogTest, ALogCutShortIsARunThatDidNotEnd) {
  Run({"LOGX=" + (t / "run.log")});
  const std::string log = Log();
  const size_t closing = log.rfind("Quillmoor");
  ASSERT_NE(closing, std::string::npos);
  std::vector<size_t> cuts{closing - 20, closing - 25, log.find("\r\n") + 2};
  for (const char* stage : {"\x83\x74\x83\x40\x83\x43\x83\x8b\x8d\xed", "R|", "D|"}) {
    cuts.push_back(log.find(stage));  // "ファイル削" (in code page 932), the listing
  }
  for (const size_t cut : cuts) {
    SCOPED_TRACE(log.substr(0, cut));
    ASSERT_LT(cut, log.size());
    const RunSummary run = CheckLog(log.substr(0, cut));
    EXPECT_EQ(run.status, check::kNotEnded);
    EXPECT_NE(Describe("run.log", run).find(" did not end (killed, cut short or still running)"),
              std::string::npos);
  }
  EXPECT_EQ(CheckLog(log.substr(0, 30)).status, check::kNoRun);
  EXPECT_EQ(CheckLog("").status, check::kNoRun);
  EXPECT_EQ(CheckLog("not a log\r\n").status, check::kNoRun);
  EXPECT_EQ(Describe("x.log", CheckLog("")), "x.log: no Quillmoor run in the log");
}

// With LOGRENEW= the log holds several runs: only the last one counts, also when it continues
// the unfinished last line of a run cut short.
TEST_F(CheckLogTest, OnlyTheLastRunOfAnAppendedLogCounts) {
  FailedRun(false);
  Run({"LOGX=" + (t / "run.log"), "LOGRENEW="});
  RunSummary run = CheckLog(Log());
  EXPECT_EQ(run.status, check::kGood) << Describe("run.log", run);
  EXPECT_EQ(run.files, 2u);
  EXPECT_TRUE(run.errors.empty());

  Run({"LOG=" + (t / "run.log"), "LOGRENEW="}, "absent");
  EXPECT_EQ(CheckLog(Log()).status, check::kMissingTarget);
  FailedRun(true);
  EXPECT_EQ(CheckLog(Log()).status, check::kErrorLine);

  // Cut inside a line: the next run's header carries on that line.
  const std::string log = Log();
  test::WriteBytes(t / "run.log", log.substr(0, log.rfind("Quillmoor") - 5));
  t.File("data/old.txt", kOldTime);
  Run({"LOGX=" + (t / "run.log"), "LOGRENEW="});
  run = CheckLog(Log());
  EXPECT_EQ(run.status, check::kGood) << Describe("run.log", run);
  EXPECT_EQ(run.files, 1u);
  EXPECT_EQ(run.folders, 0u);
}

// The manual modes log their list box lines, with a "○" for each time a pass processed the
// entry; a second deletion writes them again, and the last listing counts.
TEST(CheckLogManual, ListBoxLinesAreCounted) {
  const uint32_t old = PackDos(kOldTime);
  for (const char* mode : {"1", "2"}) {
    SCOPED_TRACE(mode);
    test::FakeFileSystem fs("/data");
    fs.AddFile(fs.Root(), "old", old);
    fs.AddFile(fs.AddFolder(fs.Root(), "sub", old), "old", old);
    fs.AddFile(fs.Root(), "new", PackDos(kNewTime));
    fs.At(fs.AddFile(fs.Root(), "kept", old)).undeletable = true;
    test::TempTree logs;
    test::Console c;
    c.input.Then("list\n");
    c.input.Then("delete\n", c.Idle());
    c.input.Then("delete\n", c.Idle());
    EXPECT_EQ(
        c.Run({"PATH=/data", "DAYS=10", std::string("DEBUG=") + mode, "LOGX=" + (logs / "run.log")},
              fs),
        0);
    const RunSummary run = CheckLog(test::ReadBytes(logs / "run.log"));
    EXPECT_EQ(run.mode, *mode == '1' ? check::Mode::kManual : check::Mode::kSimulation);
    EXPECT_TRUE(run.listed);
    EXPECT_EQ(run.files, 3u);  // "kept" is processed too, though it stays
    EXPECT_EQ(run.folders, 1u);
    EXPECT_EQ(run.status, check::kGood) << Describe("run.log", run);
  }
}

// The program itself: the status and the line, on standard output for a good run and on
// standard error otherwise, the log's name as given.
TEST_F(CheckLogTest, TheCommandExitsWithTheRunsStatus) {
  const std::string checker = test::BuiltProgram("quillmoor-check");
  if (checker.empty()) GTEST_SKIP() << "QUILLMOOR_CHECK_BIN is not set";
  const std::string log = t / "run.log";
  Run({"LOGX=" + log});
  test::Ran r = test::RunProgram(checker, {log});
  EXPECT_EQ(r.status, check::kGood);
  EXPECT_EQ(r.out.rfind(log + ": run started ", 0), 0u) << r.out;
  EXPECT_EQ(test::RunProgram(checker, {"--max-age=60", log}).status, check::kGood);

  // A log whose last run is a day old: a refused command line leaves no newer one.
  std::string aged = test::ReadBytes(log);
  aged.replace(0, 19, "2001/01/01 00:00:00");
  test::WriteBytes(log, aged);
  r = test::RunProgram(checker, {"--max-age=60", log});
  EXPECT_EQ(r.status, check::kStale);
  EXPECT_NE(r.out.find("no run within the last 60 minutes"), std::string::npos) << r.out;

  EXPECT_EQ(test::RunProgram(checker, {t / "absent.log"}).status, check::kUnreadable);
  test::WriteBytes(log, "");
  EXPECT_EQ(test::RunProgram(checker, {log}).status, check::kNoRun);
  EXPECT_EQ(test::RunProgram(checker, {}).status, check::kUsage);
  EXPECT_EQ(test::RunProgram(checker, {"--max-age=x", log}).status, check::kUsage);
}

}  // namespace
}  // namespace qm

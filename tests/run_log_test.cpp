// Run log: line format, levels, the states without a file, failed opens, one writer per file,
// lines on disk before WriteLog returns, and long paths.
#include "log/run_log.h"

#include <gtest/gtest.h>

#include <optional>

#include "tests/log_under_test.h"
#include "tests/temp_tree.h"
#include "tree/entry_list.h"

namespace qm {
namespace {

using test::kStamp;
using test::LogUnderTest;
using test::SetClock;

// The expected text is stamp, then the text exactly as given, then CR LF: the first line's
// characters come out as the bytes written below, and an empty text and leading or trailing spaces
// and tabs are kept as they are. Lines written before SetClock carry kStamp.
TEST(RunLog, LineIsStampTextAndCrLf) {
  test::TempTree dir;
  LogUnderTest t(0, dir / "run.log");
  ASSERT_TRUE(t.Open());
  EXPECT_TRUE(t.log.WriteLog(0, "開始 ○■・　|end"));
  EXPECT_TRUE(t.log.WriteLog(0, ""));
  EXPECT_TRUE(t.log.WriteLog(0, "  spaced \t "));
  SetClock(t.clock, {2010, 1, 1, 0, 0, 0, 0});
  EXPECT_TRUE(t.log.WriteLog(0, "midnight"));
  // The 999 milliseconds are dropped, not rounded, so the stamp stays 23:59:59 of the same year.
  SetClock(t.clock, {2010, 12, 31, 23, 59, 59, 999});
  EXPECT_TRUE(t.log.WriteLog(0, "last second"));
  EXPECT_TRUE(t.log.CloseLog());
  EXPECT_EQ(test::ReadBytes(dir / "run.log"),
            kStamp + "\x8A\x4A\x8E\x6E \x81\x9B\x81\xA1\x81\x45\x81\x40|end\r\n" +  //
                kStamp + "\r\n" +                                                   //
                kStamp +
                "  spaced \t \r\n"  //
                "2010/01/01 00:00:00 midnight\r\n"
                "2010/12/31 23:59:59 last second\r\n");
}

// A line is written when its level is at most the log level: log level 0 lets -1 and 0 through,
// and 1 adds level 1. Level 2 never appears, yet WriteLog still returns true for a line it filters
// out.
TEST(RunLog, LevelsLetThroughWhatLogLevelAllows) {
  struct Case {
    int32_t logLevel;
    std::string want;
  };
  const Case cases[] = {
      {0, kStamp + "at -1\r\n" + kStamp + "at 0\r\n"},
      {1, kStamp + "at -1\r\n" + kStamp + "at 0\r\n" + kStamp + "at 1\r\n"},
  };
  for (const Case& c : cases) {
    test::TempTree dir;
    LogUnderTest t(c.logLevel, dir / "run.log");
    ASSERT_TRUE(t.Open());
    for (int32_t level : {-1, 0, 1, 2}) {
      EXPECT_TRUE(t.log.WriteLog(level, "at " + std::to_string(level))) << level;
    }
    EXPECT_TRUE(t.log.CloseLog());
    EXPECT_EQ(test::ReadBytes(dir / "run.log"), c.want) << c.logLevel;
  }
}

// renew -1 empties an existing file. 0 and 7 both append, so any renew of 0 or more is taken to
// append here. A missing file is created in every case.
TEST(RunLog, RenewEmptiesAndAppendKeeps) {
  struct Case {
    int32_t renew;
    std::optional<std::string> before;  // none: no such file
    std::string kept;
  };
  const Case cases[] = {
      {-1, "stale\r\n", ""},
      {-1, std::nullopt, ""},
      {0, "old\r\n", "old\r\n"},
      {0, "old\r\npartial", "old\r\npartial"},  // the first new line continues it
      {0, std::nullopt, ""},
      {7, "old\r\n", "old\r\n"},
  };
  for (const Case& c : cases) {
    test::TempTree dir;
    const std::string path = dir / "run.log";
    if (c.before) test::WriteBytes(path, *c.before);
    LogUnderTest t(0, path, c.renew);
    ASSERT_TRUE(t.Open());
    EXPECT_TRUE(t.log.WriteLog(0, "new"));
    EXPECT_TRUE(t.log.CloseLog());
    EXPECT_EQ(test::ReadBytes(path), c.kept + kStamp + "new\r\n") << c.renew << c.kept;
  }
}

// A negative level means logging is off. Open, WriteLog and CloseLog all succeed, yet no file is
// created or changed, and Level reports -1 even when -2 was asked for.
TEST(RunLog, LoggingOffTouchesNothing) {
  for (int32_t level : {-1, -2}) {
    for (int32_t renew : {-1, 0}) {
      test::TempTree dir;
      test::WriteBytes(dir / "there.log", "keep");
      for (const std::string name : {"there.log", "missing.log"}) {
        LogUnderTest t(level, dir / name, renew);
        EXPECT_TRUE(t.Open());
        EXPECT_TRUE(t.log.WriteLog(0, "line"));
        EXPECT_TRUE(t.log.WriteLog(-5, "line"));
        EXPECT_TRUE(t.log.CloseLog());
        EXPECT_EQ(t.log.Level(), -1);
      }
      EXPECT_EQ(test::ReadBytes(dir / "there.log"), "keep");
      EXPECT_FALSE(test::PathExists(dir / "missing.log"));
    }
  }
}

// LOG= or LOGX= with nothing after it: lines that pass the level test and the close fail.
TEST(RunLog, OnWithoutFileFailsQuietly) {
  for (int32_t level : {0, 1}) {
    LogUnderTest t(level, "");
    EXPECT_TRUE(t.Open());
    EXPECT_FALSE(t.log.WriteLog(0, "line"));
    // At level 0 the detail line is filtered out and reported true. At level 1 it is accepted, so
    // it fails for want of a file, as the normal line did.
    EXPECT_EQ(t.log.WriteLog(1, "detail"), level == 0);
    EXPECT_TRUE(t.log.Flush());
    EXPECT_FALSE(t.log.CloseLog());
    EXPECT_EQ(t.log.Level(), level);
  }
}

// After CloseLog the log stays closed: writes at either level and a second close fail, Level keeps
// its value, and the file's bytes do not change.
TEST(RunLog, ClosedLogWritesNothing) {
  test::TempTree dir;
  LogUnderTest t(1, dir / "run.log");
  ASSERT_TRUE(t.Open());
  EXPECT_TRUE(t.log.WriteLog(1, "detail"));
  EXPECT_TRUE(t.log.CloseLog());
  const std::string want = kStamp + "detail\r\n";
  EXPECT_EQ(test::ReadBytes(dir / "run.log"), want);
  EXPECT_FALSE(t.log.WriteLog(0, "late"));
  EXPECT_FALSE(t.log.WriteLog(1, "late detail"));
  EXPECT_FALSE(t.log.CloseLog());
  EXPECT_EQ(t.log.Level(), 1);
  EXPECT_EQ(test::ReadBytes(dir / "run.log"), want);
}

// The four paths cover a missing parent folder, a folder in place of the file, a file used as a
// parent folder, and a name of 5000 bytes. Each failed open sets Level to -1, after which the log
// behaves as if logging were off.
TEST(RunLog, FailedOpenSwitchesLoggingOff) {
  test::TempTree dir;
  dir.Folder("folder");
  test::WriteBytes(dir / "file", "x");
  const std::string tooLong = dir / std::string(5000, 'n');
  const std::string paths[] = {dir / "missing/run.log", dir / "folder", dir / "file/run.log",
                               tooLong};
  for (const std::string& path : paths) {
    for (int32_t renew : {-1, 0}) {
      LogUnderTest t(1, path, renew);
      EXPECT_FALSE(t.Open()) << path;
      EXPECT_EQ(t.log.Level(), -1);
      EXPECT_TRUE(t.log.WriteLog(0, "line"));
      EXPECT_TRUE(t.log.CloseLog());
    }
  }
  // A failed open creates no parent folder and leaves a file in the way as it was.
  EXPECT_FALSE(test::PathExists(dir / "missing"));
  EXPECT_EQ(test::ReadBytes(dir / "file"), "x");
}

// The log file is held by one writer; a second opener, emptying or appending, loses and leaves
// the first one's bytes as they are.
TEST(RunLog, SecondOpenerInThisProcessLoses) {
  test::TempTree dir;
  const std::string path = dir / "run.log";
  LogUnderTest first(0, path);
  ASSERT_TRUE(first.Open());
  ASSERT_TRUE(first.log.WriteLog(0, "first"));
  for (int32_t renew : {-1, 0}) {
    // Level 1 is asked for, but the lost open turns logging off, so Level is -1 and the writes
    // below succeed without touching the file.
    LogUnderTest second(1, path, renew);
    EXPECT_FALSE(second.Open());
    EXPECT_EQ(second.log.Level(), -1);
    EXPECT_TRUE(second.log.WriteLog(0, "second"));
    EXPECT_TRUE(second.log.CloseLog());
  }
  ASSERT_TRUE(first.log.WriteLog(0, "again"));
  EXPECT_EQ(test::ReadBytes(path), kStamp + "first\r\n" + kStamp + "again\r\n");
  ASSERT_TRUE(first.log.CloseLog());

  // Once closed, the file is free again.
  LogUnderTest later(0, path, 0);
  // With the first writer closed, an appending open succeeds and continues after "again".
  EXPECT_TRUE(later.Open());
  EXPECT_TRUE(later.log.WriteLog(0, "later"));
  EXPECT_TRUE(later.log.CloseLog());
  EXPECT_EQ(test::ReadBytes(path),
            kStamp + "first\r\n" + kStamp + "again\r\n" + kStamp + "later\r\n");
}

// Normal lines are on disk when WriteLog returns (a killed run keeps them); buffered detail
// lines never overtake them or fall behind them.
TEST(RunLog, NormalLinesAreInTheFileBeforeWriteLogReturns) {
  test::TempTree dir;
  const std::string path = dir / "run.log";
  LogUnderTest t(1, path);
  ASSERT_TRUE(t.Open());
  ASSERT_TRUE(t.log.WriteLog(0, "a"));
  EXPECT_EQ(test::ReadBytes(path), kStamp + "a\r\n");
  // The detail line "b" is buffered, and "c" must reach the file after it. The check below shows
  // that the buffer is written out ahead of each normal line.
  ASSERT_TRUE(t.log.WriteLog(1, "b"));
  ASSERT_TRUE(t.log.WriteLog(0, "c"));
  EXPECT_EQ(test::ReadBytes(path), kStamp + "a\r\n" + kStamp + "b\r\n" + kStamp + "c\r\n");
  ASSERT_TRUE(t.log.WriteLog(1, "d"));
  // Flush is what puts the buffered "d" in the file, since no normal line follows it.
  ASSERT_TRUE(t.log.Flush());
  EXPECT_EQ(test::ReadBytes(path),
            kStamp + "a\r\n" + kStamp + "b\r\n" + kStamp + "c\r\n" + kStamp + "d\r\n");
  EXPECT_TRUE(t.log.CloseLog());
}

TEST(RunLog, DetailLinesSurviveClosingAndManyBuffersFull) {
  test::TempTree dir;
  const std::string path = dir / "run.log";
  std::string want;
  {
    LogUnderTest t(1, path);
    ASSERT_TRUE(t.Open());
    const std::string text(100, 'x');
    // 5000 detail lines of more than 100 bytes each are never flushed here. CloseLog has to write
    // out whatever is left after the buffer has filled many times over, with none lost or
    // reordered.
    for (int i = 0; i < 5000; ++i) {
      ASSERT_TRUE(t.log.WriteLog(1, text + std::to_string(i)));
      want += kStamp + text + std::to_string(i) + "\r\n";
    }
    EXPECT_TRUE(t.log.CloseLog());
  }
  // The file is read after the inner scope ends, so the LogUnderTest has been destroyed by then.
  EXPECT_EQ(test::ReadBytes(path), want);
}

TEST(RunLog, PathLongerThan259Bytes) {
  test::TempTree dir;
  const std::string folder = dir / std::string(200, 'f');
  dir.Folder(std::string(200, 'f'));
  // The path is the temporary folder, 200 bytes, a separator and 154 bytes. That is at least 355
  // bytes, so the assertion below always holds.
  const std::string path = folder + kPathSeparator + std::string(150, 'l') + ".log";
  ASSERT_GT(path.size(), 259u);
  LogUnderTest t(0, path);
  ASSERT_TRUE(t.Open());
  EXPECT_TRUE(t.log.WriteLog(0, "long"));
  EXPECT_TRUE(t.log.CloseLog());
  EXPECT_EQ(test::ReadBytes(path), kStamp + "long\r\n");
}

}  // namespace
}  // namespace qm

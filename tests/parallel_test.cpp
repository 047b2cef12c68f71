// Several workers against one: the scan and the automatic passes must leave exactly what one
// thread leaves (the tree, the entry list, the listing, Done, the removals, the event points
// and what a stop request leaves behind) on trees where the order of work differs: many
// folders, a deep chain, failures in the middle, mount points and links, a low handle limit.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/worker_pool.h"
#include "platform/walk_workers.h"
#include "tests/fake_fs.h"
#include "tests/numbered.h"
#include "tests/pass_harness.h"
#ifndef _WIN32
#include "tests/temp_tree.h"
#endif
#include "tree/entry_list.h"

namespace qm {
namespace {

using test::FakeFileSystem;
using test::Numbered;
using test::PassHarness;

const uint32_t kOldDate = PackDos(test::kOld);
const uint32_t kNewDate = PackDos(test::kNew);

// A tree of about 1,500 entries: random fan-out, a chain 120 folders deep, and in the middle
// an unreadable folder, an undeletable file and folder, a mount point, a folder link, a hidden
// folder, a file that counts as a folder, folders holding only old files.
void Grow(FakeFileSystem& fs) {
  uint32_t seed = 12345;
  auto rnd = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  std::vector<std::pair<int, int>> open{{fs.Root(), 0}};
  size_t made = 0;
  while (!open.empty() && made < 1200) {
    const auto [folder, level] = open.front();
    open.erase(open.begin());
    const bool allOld = rnd(4) == 0;
    for (uint32_t f = 0, n = rnd(6); f < n; ++f, ++made) {
      fs.AddFile(folder, Numbered("f", f), allOld || rnd(2) ? kOldDate : kNewDate);
    }
    for (uint32_t d = 0, n = level < 6 ? 1 + rnd(4) : 0; d < n; ++d, ++made) {
      open.push_back({fs.AddFolder(folder, Numbered("d", d), kNewDate), level + 1});
    }
  }
  int chain = fs.AddFolder(fs.Root(), "chain", kNewDate);
  for (int i = 0; i < 120; ++i) {
    if (i % 30 == 7) fs.AddFile(chain, "old", kOldDate);
    chain = fs.AddFolder(chain, "c", kNewDate);
  }
  fs.AddFile(chain, "bottom", kOldDate);

  const int mid = fs.AddFolder(fs.Root(), "mid", kNewDate);
  const int unreadable = fs.AddFolder(mid, "unreadable", kNewDate);
  fs.AddFile(unreadable, "hidden-away", kOldDate);
  fs.At(unreadable).unreadable = true;
  const int stuck = fs.AddFolder(mid, "stuck", kNewDate);
  fs.At(fs.AddFile(stuck, "kept-by-the-system", kOldDate)).undeletable = true;
  fs.AddFile(stuck, "goes", kOldDate);
  const int stiff = fs.AddFolder(mid, "stiff", kNewDate);
  fs.At(stiff).undeletable = true;
  fs.AddFile(stiff, "goes", kOldDate);
  const int mounted = fs.AddFolder(mid, "mounted", kNewDate);
  fs.At(mounted).mount = 2;
  fs.AddFile(mounted, "elsewhere", kOldDate);
  fs.AddFile(fs.AddFolder(mid, "link", kNewDate, kAttrFolder | kAttrReparse), "through", kOldDate);
  fs.AddFile(fs.AddFolder(mid, "hidden", kNewDate, kAttrFolder | kAttrHidden), "old", kOldDate);
  fs.AddFile(mid, "read-only", kOldDate, kAttrReadOnly);
  for (int i = 0; i < 40; ++i)
    fs.AddFile(fs.AddFolder(mid, Numbered("m", i), kNewDate), "old", kOldDate);
}

// Everything the entry list says of each entry, a line each.
std::vector<std::string> Dump(const TEntryList& list) {
  std::vector<std::string> lines;
  for (size_t i = 0; i < list.size(); ++i) {
    const EFRec& e = list[i];
    lines.push_back(PathOf(list, i) + " " + e.Kind.c_str() + " " + std::to_string(e.Depth()) + " " +
                    std::to_string(e.Attr()) + " " + std::to_string(e.FileDate()) + " " +
                    std::to_string(e.Dev()) + ":" + std::to_string(e.Ino()) + " " +
                    std::to_string(e.DelMark) + std::to_string(e.Done));
  }
  return lines;
}

// A path below the fake target "T", joined with the system's separator.
std::string InT(std::string rel) {
  std::replace(rel.begin(), rel.end(), '/', kPathSeparator);
  return std::string("T") + kPathSeparator + rel;
}

std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// What one run of the harness left to see.
struct Outcome {
  std::vector<std::string> entries;
  std::vector<std::string> listing;
  std::vector<std::string> reported;
  std::vector<size_t> events;  // removals made by each event point
  std::vector<std::string> removed;
  size_t openAfter = 0;
};

Outcome Clean(unsigned workers, const std::function<void(PassHarness&, FakeFileSystem&)>& setUp,
              size_t handleLimit = 0) {
  FakeFileSystem fs("T");
  Grow(fs);
  fs.concurrent = true;
  fs.LimitHandles(handleLimit);
  PassHarness h(fs, 0);
  h.workers = workers;
  h.probe = [&fs] { return fs.Removed().size(); };
  if (setUp) setUp(h, fs);
  h.Scan("T");
  Outcome o;
  LineStore listing;
  h.tree.MakeListing(listing, true, true);
  for (size_t i = 0; i < listing.size(); ++i) o.listing.emplace_back(listing[i]);
  h.RunBoth();
  o.entries = Dump(h.entries);
  o.reported = h.reported;
  o.events = h.processed;
  o.removed = Sorted(fs.Removed());
  o.openAfter = fs.OpenHandles();
  return o;
}

void ExpectSame(const Outcome& one, const Outcome& many) {
  EXPECT_EQ(one.entries, many.entries);
  EXPECT_EQ(one.listing, many.listing);
  EXPECT_EQ(one.reported, many.reported);
  EXPECT_EQ(one.events, many.events);
  EXPECT_EQ(one.removed, many.removed);
  EXPECT_EQ(many.openAfter, 0u);
}

TEST(Parallel, WholeCleanupIsThatOfOneThread) {
  const Outcome one = Clean(1, nullptr);
  // The tree holds what the scan must not enter, and removals that must fail.
  ASSERT_GT(one.entries.size(), 1000u);
  EXPECT_EQ(std::count(one.removed.begin(), one.removed.end(), InT("mid/stuck")), 0);
  EXPECT_EQ(std::count(one.removed.begin(), one.removed.end(), InT("mid/stuck/goes")), 1);
  EXPECT_EQ(std::count(one.removed.begin(), one.removed.end(), InT("chain")), 1);
  EXPECT_GT(one.events.size(), 4u);
  for (unsigned workers : {2u, 4u, 7u}) {
    SCOPED_TRACE(workers);
    ExpectSame(one, Clean(workers, nullptr));
  }
  // The count found at run time: removals that wait make more workers pay, so the count
  // changes from one settling to the next, and nothing visible may change with it.
  const auto waiting = [](PassHarness&, FakeFileSystem& fs) {
    fs.removalWait = std::chrono::microseconds(500);
  };
  ExpectSame(one, Clean(0, waiting));
}

// Where a held folder can't be removed (Windows), a worker still holding a folder from the last
// wave must not keep another from removing it.
TEST(Parallel, FoldersHeldByOtherWorkersAreLetGoBeforeTheirRemoval) {
  const auto heldBlocks = [](PassHarness&, FakeFileSystem& fs) { fs.heldBlocksRemoval = true; };
  const Outcome one = Clean(1, heldBlocks);
  EXPECT_EQ(one.removed, Clean(1, nullptr).removed);
  for (unsigned workers : {2u, 4u, 7u}) {
    SCOPED_TRACE(workers);
    ExpectSame(one, Clean(workers, heldBlocks));
  }
}

// The count found at run time starts at one worker; that worker keeps as many folders open as
// one thread does, instead of a sixteenth of the handles, which on deep paths meant closing and
// reopening folders it went on using (a lookup at the server each, on a share).
TEST(Parallel, OneWorkerFoundAtRunTimeOpensWhatOneThreadOpens) {
  // Deep paths, far fewer removals than one measurement: the count stays at one throughout.
  auto grow = [](FakeFileSystem& fs) {
    for (int branch = 0; branch < 3; ++branch) {
      int folder = fs.AddFolder(fs.Root(), Numbered("b", branch), kNewDate);
      for (int level = 0; level < 12; ++level) {
        fs.AddFile(folder, "old", kOldDate);
        folder = fs.AddFolder(folder, "d", kNewDate);
      }
      if (branch == 1) fs.AddFile(folder, "new", kNewDate);
    }
  };
  size_t opens[2];
  std::vector<std::string> removed[2];
  for (unsigned workers : {1u, 0u}) {
    FakeFileSystem fs("T");
    grow(fs);
    fs.concurrent = true;
    PassHarness h(fs, 0);
    h.workers = 1;
    h.Scan("T");
    const size_t scanned = fs.Opens();
    h.workers = workers;
    h.RunBoth();
    opens[workers] = fs.Opens() - scanned;
    removed[workers] = Sorted(fs.Removed());
  }
  EXPECT_EQ(removed[0], removed[1]);
  EXPECT_EQ(opens[0], opens[1]);
}

// A stop request at an event point: what was removed by then, and no more, in either case.
TEST(Parallel, StopAtAnEventPointLeavesWhatOneThreadLeaves) {
  for (size_t stopAt : {1u, 3u, 6u}) {
    SCOPED_TRACE(stopAt);
    auto setUp = [stopAt](PassHarness& h, FakeFileSystem&) {
      h.onEvent = [&h, stopAt] { h.stop = h.processed.size() + 1 >= stopAt; };
    };
    const Outcome one = Clean(1, setUp);
    ExpectSame(one, Clean(4, setUp));
  }
}

// The result listing failing at the walk's end: every removal was made before it.
TEST(Parallel, FailureAtTheWalksEndComesAfterEveryRemoval) {
  auto setUp = [](PassHarness& h, FakeFileSystem&) { h.walkEndFails = true; };
  const Outcome one = Clean(1, setUp);
  ASSERT_NE(
      std::find(one.reported.begin(), one.reported.end(), "■ファイル削除でエラーが発生しました■"),
      one.reported.end());
  ExpectSame(one, Clean(4, setUp));
}

// Far fewer handles than the workers' shares add up to: every worker runs short, and what it
// could not open is searched or removed again once the others have let theirs go. Nothing is
// taken for unreadable, so the outcome is that of one thread with handles to spare.
TEST(Parallel, HandleShortageIsRetriedNotTakenForUnreadable) {
  const Outcome one = Clean(1, nullptr);
  for (size_t limit : {4u, 7u}) {
    SCOPED_TRACE(limit);
    ExpectSame(one, Clean(4, nullptr, limit));
  }
}

// In the manual modes the marks and events keep their per-entry order: one thread, whatever
// the count asked for.
TEST(Parallel, ManualModesStayEntryByEntry) {
  for (int debugLevel : {1, 2}) {
    SCOPED_TRACE(debugLevel);
    std::vector<std::string> seen[2];
    for (unsigned workers : {1u, 4u}) {
      FakeFileSystem fs("T");
      Grow(fs);
      fs.concurrent = true;
      PassHarness h(fs, debugLevel);
      h.workers = workers;
      h.Scan("T");
      h.probe = [&fs, &h] { return fs.Removed().size() * 1000000 + h.listBox.TopIndex(); };
      h.RunBoth();
      std::vector<std::string>& s = seen[workers == 1 ? 0 : 1];
      s = Dump(h.entries);
      for (size_t p : h.processed) s.push_back(std::to_string(p));
      s.insert(s.end(), fs.Removed().begin(), fs.Removed().end());  // in their order
    }
    EXPECT_EQ(seen[0], seen[1]);
  }
}

#ifndef _WIN32
// On the real disk: the same tree, listing and entry list from one worker and from several,
// and the same files and folders left by a cleanup on identical copies.
TEST(Parallel, RealDiskGivesTheSameTreeAndLeavesTheSame) {
  test::TempTree t;
  const std::string data(4096, 'q');
  for (int a = 0; a < 6; ++a) {
    for (int b = 0; b < 5; ++b) {
      const std::string dir = Numbered("a", a) + "/" + Numbered("b", b);
      for (int f = 0; f < 4; ++f) {
        t.File(dir + "/" + Numbered("f", f), (a + b + f) % 3 ? test::kOld : test::kNew, data);
      }
      if (b == 2) t.Folder(dir + "/empty/inner");
    }
  }
  std::string deep = "deep";
  for (int i = 0; i < 40; ++i) deep += "/d";
  t.File(deep + "/old", test::kOld);
  t.File("x/kept", test::kNew);

  std::vector<std::string> before[2], after[2];
  for (int run = 0; run < 2; ++run) {
    const std::string copy = t / Numbered("copy", run);
    ASSERT_EQ(std::system(("mkdir '" + copy + "' && cd '" + t.Path() +
                           "' && cp -a a0 a1 a2 a3 a4 a5 deep x '" + copy + "'")
                              .c_str()),
              0);
    PassHarness h(SystemFileSystem(), 0);
    h.workers = run == 0 ? 1 : 4;
    h.Scan(copy);
    before[run] = Dump(h.entries);
    h.RunBoth();
    after[run] = Dump(h.entries);
    for (std::string& line : before[run]) line.erase(0, copy.size());
    for (std::string& line : after[run]) line.erase(0, copy.size());
    // Device and inode differ between copies: compare the rest.
    for (auto* v : {&before[run], &after[run]}) {
      for (std::string& line : *v) {
        const size_t colon = line.find(':');
        const size_t from = line.rfind(' ', colon);
        line.erase(from, line.find(' ', colon) - from);
      }
    }
    EXPECT_FALSE(t.Exists(Numbered("copy", run) + "/deep"));
    EXPECT_TRUE(t.Exists(Numbered("copy", run) + "/x/kept"));
  }
  EXPECT_EQ(before[0], before[1]);
  EXPECT_EQ(after[0], after[1]);
}

TEST(Parallel, WorkerCountFromTheEnvironment) {
  const char* saved = std::getenv("QUILLMOOR_THREADS");
  const std::string keep = saved ? saved : "";
  struct Case {
    const char* value;
    unsigned want;  // 0: the machine's own count
  };
  unsetenv("QUILLMOOR_THREADS");
  const unsigned machine = SystemWorkerCount();
  EXPECT_GE(machine, 8u);
  for (const Case c : {Case{"1", 1}, Case{"3", 3}, Case{"1000", 64}, Case{"0", 0}, Case{"", 0},
                       Case{"two", 0}, Case{"2x", 0}, Case{"-1", 0}}) {
    SCOPED_TRACE(c.value);
    setenv("QUILLMOOR_THREADS", c.value, 1);
    EXPECT_EQ(SystemWorkerCount(), c.want ? c.want : machine);
  }
  setenv("QUILLMOOR_THREADS", "3", 1);
  FakeFileSystem fs("T");
  EXPECT_EQ(WorkersFor(fs, 0), 1u);  // one call at a time
  fs.concurrent = true;
  EXPECT_EQ(WorkersFor(fs, 0), 3u);
  EXPECT_EQ(WorkersFor(fs, 5), 5u);
  if (saved) {
    setenv("QUILLMOOR_THREADS", keep.c_str(), 1);
  } else {
    unsetenv("QUILLMOOR_THREADS");
  }
}

#endif  // a POSIX disk and environment

}  // namespace
}  // namespace qm

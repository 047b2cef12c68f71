// The passes on a tree that changed after its scan: folders swapped for links or other folders,
// files rewritten or replaced, and a process that runs out of handles.
#include <gtest/gtest.h>

#include <filesystem>

#include "cleanup/passes.h"
#include "tests/fake_fs.h"
#include "tests/pass_harness.h"
#include "tests/temp_tree.h"
#include "tree/entry_list.h"

namespace qm {
namespace {

using test::kOld;
using test::PassHarness;

void Populate(test::TempTree& t, const std::string& base) {
  const std::string p = base.empty() ? "" : base + "/";
  t.File(p + "top.txt", kOld);
  t.File(p + "d/a.txt", kOld);
  t.File(p + "d/sub/b.txt", kOld);
  t.Folder(p + "d/sub/c");
}

// A folder tree of the same shape whose files are hard links to those of `from`: the same
// entries by name and inode, in folders that were never scanned.
void MirrorWithHardLinks(const std::string& from, const std::string& to) {
  namespace fs = std::filesystem;
  fs::create_directory(to);
  for (const auto& e : fs::recursive_directory_iterator(from)) {
    const fs::path dest = to / fs::relative(e.path(), from);
    if (e.is_directory()) {
      fs::create_directory(dest);
    } else {
      fs::create_hard_link(e.path(), dest);
    }
  }
}

// Between the scan and the passes, `where` is replaced by a link to the same place in an
// outside tree of old files with the same names, or by a folder of hard links to its files.
TEST(Race, ReplacedFolderIsLeftAlone) {
  struct Case {
    const char* where;  // below the target; "" is the target itself
    bool link;
  };
  for (const Case c :
       {Case{"d", true}, Case{"d/sub", true}, Case{"", true}, Case{"d", false}, Case{"", false}}) {
    SCOPED_TRACE(std::string(c.where) + (c.link ? " link" : " folder"));
    test::TempTree outside;
    Populate(outside, "");
    test::TempTree t;
    Populate(t, "x");
    const std::string root = t / "x";
    PassHarness h(SystemFileSystem(), 0);
    h.Scan(root);
    ASSERT_EQ(h.entries.size(), 7u);

    const std::string swappedRel = c.where[0] ? "x/" + std::string(c.where) : "x";
    const std::string swapped = t / swappedRel;
    const std::string target = c.where[0] ? outside / c.where : outside.Path();
    std::filesystem::rename(swapped, t / "was");
    if (c.link) {
      if (!t.LinkFolder(swappedRel, target)) {  // no right to make links here
        std::filesystem::rename(t / "was", swapped);
        continue;
      }
    } else {
      MirrorWithHardLinks(t / "was", swapped);
    }

    h.RunBoth();

    for (const char* rel : {"top.txt", "d/a.txt", "d/sub/b.txt", "d/sub/c"}) {
      EXPECT_TRUE(outside.Exists(rel)) << rel;
    }
    if (!c.link) {
      const std::string inside = c.where[0] ? std::string(c.where) + "/" : "";
      for (const char* rel : {"top.txt", "d/a.txt", "d/sub/b.txt", "d/sub/c"}) {
        if (inside.empty() || std::string(rel).rfind(inside, 0) == 0) {
          EXPECT_TRUE(t.Exists("x/" + std::string(rel))) << rel;
        }
      }
    }
    EXPECT_TRUE(test::PathExists(swapped));
    const std::string inside = c.where[0] ? test::Native(std::string(c.where) + "/") : "";
    for (size_t i = 1; i < h.entries.size(); ++i) {
      const std::string rel = PathOf(h.entries, i).substr(root.size() + 1);
      // Left: what was below the swapped place, the place itself, and the folders holding it.
      const bool left =
          rel.rfind(inside, 0) == 0 ||
          test::Native(std::string(c.where) + "/").rfind(rel + kPathSeparator, 0) == 0;
      EXPECT_EQ(h.entries[i].Done, left ? 0 : 1) << rel;
    }
    if (!c.where[0]) {  // put the target back for the clean-up
      std::filesystem::remove_all(root);
      std::filesystem::rename(t / "was", root);
    }
  }
}

TEST(Race, EntryChangedAfterScanSurvives) {
  enum Change { kNone, kRewritten, kReplacedByOldFile, kReplacedByEmptyFolder };
  const Change changes[] = {kNone, kRewritten, kReplacedByOldFile, kReplacedByEmptyFolder};
  for (Change change : changes) {
    SCOPED_TRACE(change);
    test::TempTree t;
    t.File("f", kOld);
    t.Folder("e");
    PassHarness h(SystemFileSystem(), 0);
    h.Scan(t.Path());
    // Each replacement is made while the original still holds its inode, so the numbers differ.
    if (change == kRewritten) {
      test::WriteBytes(t / "f", "fresh content");  // same entry, written now
    } else if (change == kReplacedByOldFile) {
      t.File("f.new", kOld);
      std::filesystem::rename(t / "f.new", t / "f");
    } else if (change == kReplacedByEmptyFolder) {
      // Windows renames a folder onto a free name only: the old one is moved aside first.
      t.Folder("e.new");
      std::filesystem::rename(t / "e", t / "e.old");
      std::filesystem::rename(t / "e.new", t / "e");
      std::filesystem::remove(t / "e.old");
    }
    h.RunBoth();
    const char* changed = change == kReplacedByEmptyFolder ? "e" : "f";
    for (const char* rel : {"f", "e"}) {
      const bool kept = change != kNone && std::string(rel) == changed;
      EXPECT_EQ(t.Exists(rel), kept) << rel;
      EXPECT_EQ(h.At(rel).Done, kept ? 0 : 1) << rel;
    }
  }
}

// A share's client vouches from its cache for what the scan saw, while another client changed
// the entry (or the folder holding it) on the server: the removal must go by what the file
// system itself says, in every mode.
TEST(Race, CachedAttributesNeverVouchForARemoval) {
  enum Change { kRewritten, kReplacedFile, kReplacedFolder };
  for (Change change : {kRewritten, kReplacedFile, kReplacedFolder}) {
    for (int32_t debugLevel : {0, 1}) {
      SCOPED_TRACE(::testing::Message() << "change " << change << ", DEBUG=" << debugLevel);
      test::FakeFileSystem fs("T");
      const int sub = fs.AddFolder(0, "sub");
      const int f = fs.AddFile(sub, "f", PackDos(test::kOld));
      const int g = fs.AddFile(0, "g", PackDos(test::kOld));
      PassHarness h(fs, debugLevel);
      h.Scan("T");
      for (int id : {sub, f, g}) fs.CacheNow(id);
      if (change == kRewritten) {
        fs.At(f).fileDate = PackDos(test::kNew);
      } else if (change == kReplacedFile) {
        fs.At(f).ino = 500;  // another old file under the same name
      } else {
        fs.At(sub).ino = 501;  // another folder, holding a file of the same name and inode
      }
      h.RunBoth();
      EXPECT_EQ(h.At("sub/f").Done, 0);
      EXPECT_EQ(h.At("sub").Done, 0);
      EXPECT_EQ(h.At("g").Done, 1) << "entries the cache is right about go";
      EXPECT_EQ(fs.Removed(), std::vector<std::string>{fs.PathOf(g)});
    }
  }
}

// The same with the fake file system, which runs out of handles at exactly five, or at two:
// enough for a folder and its parent, the least a walk by handles needs.
TEST(Race, OutOfHandlesIsNoUnreadableFolder) {
  for (size_t limit : {5, 2}) {
    SCOPED_TRACE(limit);
    test::FakeFileSystem fs("T");
    int folder = 0;
    for (int i = 0; i < 200; ++i) {
      fs.AddFile(folder, "f", 1);
      folder = fs.AddFolder(folder, "dd");
    }
    fs.LimitHandles(limit);
    PassHarness h(fs, 0);
    h.Scan("T");
    ASSERT_EQ(h.entries.size(), 401u);
    h.RunBoth();
    for (size_t i = 1; i < h.entries.size(); ++i) ASSERT_EQ(h.entries[i].Done, 1) << i;
    EXPECT_EQ(fs.Removed().size(), 400u);
    EXPECT_GT(fs.OutOfHandlesCount(), 0u);
  }
}

// A single handle can't reach below the target: the scan fails rather than list a part of the
// tree as the whole, and a pass fails through its error line rather than read as done.
TEST(Race, TooFewHandlesFailInsteadOfLookingClean) {
  test::FakeFileSystem fs("T");
  fs.AddFile(fs.AddFolder(fs.AddFolder(0, "a"), "b"), "f", 1);
  fs.AddFile(0, "g", 1);
  fs.LimitHandles(1);
  TFileInfo tree;
  test::FakeClock clock(test::kOld);
  EXPECT_FALSE(tree.BuildTree("T", test::kCutoff, fs, clock, 1));

  for (int32_t debugLevel : {0, 1}) {
    SCOPED_TRACE(debugLevel);
    test::FakeFileSystem fs2("T");
    fs2.AddFile(fs2.AddFolder(fs2.AddFolder(0, "a"), "b"), "f", 1);
    PassHarness h(fs2, debugLevel);
    h.Scan("T");
    ASSERT_EQ(h.entries.size(), 4u);
    fs2.LimitHandles(1);
    EXPECT_FALSE(h.DeleteFiles());
    EXPECT_EQ(h.reported.back(), "■ファイル削除でエラーが発生しました■");
    EXPECT_EQ(h.entries[h.Index("a/b/f")].Done, 0);
  }
}

}  // namespace
}  // namespace qm

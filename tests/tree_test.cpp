// Folder tree scan and entry list: old marks, depths, kinds, pre-order, paths and unreadable
// folders.
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/fake_clock.h"
#include "tests/fake_fs.h"
#include "tests/temp_tree.h"
#include "tree/entry_list.h"
#include "tree/file_info.h"

namespace qm {
namespace {

using test::FakeClock;

// Files dated strictly before this mark get Old 1; the tests put files on both sides of it, down
// to the second.
const uint32_t kCutoff = PackDos({2009, 1, 1, 0, 0, 0, 0});

TEST(Scan, MarksOldFilesAndDepths) {
  test::FakeFileSystem fs("T");
  // Two seconds under the cutoff, so it must come out old.
  fs.AddFile(0, "old.txt", PackDos({2008, 12, 31, 23, 59, 58, 0}));
  fs.AddFile(0, "edge.txt", kCutoff);
  const int sub = fs.AddFolder(0, "sub", PackDos({1990, 1, 1, 0, 0, 0, 0}));
  fs.AddFile(sub, "future.txt", PackDos({2050, 1, 1, 0, 0, 0, 0}));
  // Dated 2000, so old; the hidden and system bits do not keep it from being marked.
  fs.AddFile(sub, ".hidden", PackDos({2000, 1, 1, 0, 0, 0, 0}),
             kAttrArchive | kAttrHidden | kAttrSystem);

  // The root's FileDate is taken from this clock, as checked below, not from anything on the fake
  // disk.
  FakeClock clock({2009, 3, 1, 10, 15, 0, 0});
  TFileInfo root;
  ASSERT_TRUE(root.BuildTree("T", kCutoff, fs, clock));
  EXPECT_EQ(root.Name, "T");
  EXPECT_EQ(root.Attr, 0);
  EXPECT_EQ(root.Old, 0);
  EXPECT_EQ(root.FileDate, PackDos({2009, 3, 1, 10, 15, 0, 0}));
  // Children keep the order in which the fake disk added them: old.txt, edge.txt, sub.
  ASSERT_EQ(root.ChildCount(), 3);
  const auto& c = *root.Children;
  EXPECT_EQ(c[0].Old, 1);
  // A file takes its folder's depth and a folder adds one, so root files are at 0, and sub and its
  // files at 1.
  EXPECT_EQ(c[0].Depth, 0);
  EXPECT_EQ(c[1].Old, 0);  // exactly at the cutoff is not older
  EXPECT_EQ(c[2].Old, 0);  // folders are never old
  EXPECT_EQ(c[2].Depth, 1);
  ASSERT_EQ(c[2].ChildCount(), 2);
  EXPECT_EQ((*c[2].Children)[0].Old, 0);
  EXPECT_EQ((*c[2].Children)[1].Old, 1);
  EXPECT_EQ((*c[2].Children)[1].Depth, 1);

  // A second build leaves only the second tree.
  fs.At(sub).gone = true;
  // With sub gone, the count falls to 2, so nothing from the first build on this same root object
  // is kept.
  ASSERT_TRUE(root.BuildTree("T", kCutoff, fs, clock));
  EXPECT_EQ(root.ChildCount(), 2);
}

TEST(Scan, UnreadableFolderGivesNoChildrenAndScanGoesOn) {
  test::FakeFileSystem fs("T");
  const int locked = fs.AddFolder(0, "locked");
  fs.AddFile(locked, "inside", 1);
  // Reading this folder fails; the build must still succeed and go on to its sibling.
  fs.At(locked).unreadable = true;
  const int open = fs.AddFolder(0, "open", 0, kAttrFolder | kAttrHidden | kAttrReadOnly);
  fs.AddFile(open, "f", 1);
  FakeClock clock({2009, 3, 1, 0, 0, 0, 0});
  TFileInfo root;
  ASSERT_TRUE(root.BuildTree("T", kCutoff, fs, clock));
  ASSERT_EQ(root.ChildCount(), 2);
  EXPECT_EQ((*root.Children)[0].ChildCount(), 0);
  EXPECT_EQ((*root.Children)[1].ChildCount(), 1);  // attribute 19 is searched like a folder

  TFileInfo missing;
  // A root path the fake disk lacks is not an error: the build returns true with an empty tree.
  ASSERT_TRUE(missing.BuildTree("nowhere", kCutoff, fs, clock));
  EXPECT_EQ(missing.ChildCount(), 0);
  // Every handle the fake disk opened, the unreadable folder and the missing root included, has
  // been closed again.
  EXPECT_EQ(fs.OpenHandles(), 0u);
}

// Depth, attributes and the old mark share one word of the node: none spills into another, and
// a folder below the deepest level the word holds is refused rather than numbered wrongly.
TEST(Scan, NodeKeepsDepthAttributesAndMarkApart) {
  constexpr int32_t kUnread = 0x2000 | 0x800;  // Windows' not-indexed and compressed bits
  TFileInfo root;
  // Starts one level above the limit, so the first folder child lands exactly on kMostDepth.
  root.Depth = TFileInfo::kMostDepth - 1;
  // Date 5 against 10: the last argument acts as the cutoff here.
  TFileInfo& deepest = root.AddChild("d", 5, kAttrFolder | kUnread, 10);
  EXPECT_EQ(deepest.Depth, TFileInfo::kMostDepth);
  // The extra bits are dropped, so only the folder bit remains in Attr.
  EXPECT_EQ(deepest.Attr, static_cast<uint32_t>(kAttrFolder));
  EXPECT_EQ(deepest.Old, 0);
  const TFileInfo& file = deepest.AddChild("f", 5, kAttrArchive | kUnread, 10);
  EXPECT_EQ(file.Depth, TFileInfo::kMostDepth);
  EXPECT_EQ(file.Attr, static_cast<uint32_t>(kAttrArchive));
  // Same date and cutoff as the folder, but a file is marked old; it stays at its folder's depth,
  // so it still fits.
  EXPECT_EQ(file.Old, 1);
  // A folder one level past kMostDepth throws std::length_error and is not added, as the count of
  // 1 shows.
  EXPECT_THROW(deepest.AddChild("below", 5, kAttrFolder), std::length_error);
  EXPECT_EQ(deepest.ChildCount(), 1);
}

TEST(EntryList, PreOrderPathsAndKinds) {
  test::FakeFileSystem fs("D:/share/tmp");
  // sub is added before a.txt, and the list keeps that order, each folder's whole subtree
  // following it at once.
  const int sub = fs.AddFolder(0, "sub");
  fs.AddFile(sub, "b.txt", 1);
  fs.AddFile(0, "a.txt", 1);
  // Attribute 18 (folder and hidden) is still scanned as a folder, yet its kind is FALSE.
  const int hidden = fs.AddFolder(0, "h", 0, 18);
  fs.AddFile(hidden, "c", 1, 1);
  FakeClock clock({2009, 3, 1, 0, 0, 0, 0});
  TFileInfo root;
  ASSERT_TRUE(root.BuildTree("D:/share/tmp", kCutoff, fs, clock));
  TEntryList list;
  ASSERT_TRUE(root.FillEntryList(list));
  struct Want {
    const char* path;
    const char* kind;
    int depth;
    int parent;
  };
  const Want want[] = {
      // paths below the root, joined with the system's separator
      {"", "ROOT", 0, -1},       {"/sub", "TRUE", 1, 0}, {"/sub/b.txt", "FALSE", 1, 1},
      {"/a.txt", "FALSE", 0, 0}, {"/h", "FALSE", 1, 0},  {"/h/c", "TRUE", 1, 4},
  };
  ASSERT_EQ(list.size(), std::size(want));
  for (size_t i = 0; i < list.size(); ++i) {
    // PathOf joins names up the Parent chain, starting from the root's full path.
    EXPECT_EQ(PathOf(list, i), "D:/share/tmp" + test::Native(want[i].path)) << i;
    EXPECT_EQ(list[i].Kind, want[i].kind) << i;
    EXPECT_EQ(list[i].Depth(), want[i].depth) << i;
    EXPECT_EQ(list[i].Parent, want[i].parent) << i;
    EXPECT_EQ(list[i].Done, 0);
    // Only the three files dated 1, below the cutoff, get DelMark 1; folders and the root never
    // do.
    EXPECT_EQ(list[i].DelMark, i == 2 || i == 3 || i == 5 ? 1 : 0) << i;
  }
  EXPECT_EQ(list[2].Name(), "b.txt");
  // The root entry keeps its whole path as its name; other entries hold only their own name.
  EXPECT_EQ(list[0].Name(), "D:/share/tmp");

  // Refilling from another tree keeps only the new entries.
  TFileInfo alone;
  // Native gives the system's separator, so the fake disk finds sub by the same path the scan
  // builds.
  const std::string subPath = "D:/share/tmp" + test::Native("/sub");
  ASSERT_TRUE(alone.BuildTree(subPath, kCutoff, fs, clock));
  ASSERT_TRUE(alone.FillEntryList(list));
  // Two entries, not eight: the list is emptied before it is filled again.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(PathOf(list, 0), subPath);
  EXPECT_EQ(PathOf(list, 1), subPath + kPathSeparator + "b.txt");
}

TEST(EntryList, KindByAttributeWord) {
  const std::pair<int32_t, const char*> cases[] = {
      {16, "TRUE"},  {17, "FALSE"},  {18, "FALSE"}, {22, "FALSE"}, {48, "FALSE"},
      {32, "FALSE"}, {128, "FALSE"}, {1, "TRUE"},   {4, "TRUE"},   {1040, "FALSE"}};
  // The kind depends on the whole word: 16 alone is TRUE, 16 with any other bit here is FALSE, and
  // 1 and 4 are TRUE on their own.
  for (auto [attr, kind] : cases) EXPECT_EQ(KindOf(attr, false), kind) << attr;
  EXPECT_EQ(KindOf(0, true), "ROOT");
}

TEST(ScanDisk, TrailingSeparatorIsJoinedPlainly) {
  test::TempTree t;
  t.File("a", {2000, 1, 1, 0, 0, 0, 0});
  FakeClock clock({2009, 3, 1, 0, 0, 0, 0});
  TFileInfo root;
  ASSERT_TRUE(root.BuildTree(t.Path() + kPathSeparator, kCutoff, SystemFileSystem(), clock));
  TEntryList list;
  ASSERT_TRUE(root.FillEntryList(list));
  ASSERT_EQ(list.size(), 2u);
  // No separator is collapsed: the root's trailing one plus the one added by the join give two in
  // a row.
  EXPECT_EQ(PathOf(list, 1), t.Path() + kPathSeparator + kPathSeparator + "a");
}

}  // namespace
}  // namespace qm

// The handles the passes open on Linux: only to check, enter and remove from a folder (O_PATH),
// yet never through a link, and good for every call the passes make through them.
#include <gtest/gtest.h>

#include "base/calendar.h"
#include "platform/fs.h"
#include "tests/temp_tree.h"

namespace qm {
namespace {

TEST(PosixFs, FolderHandlesToChangeNeverGoThroughALink) {
  test::TempTree t;
  t.File("d/old", {2001, 1, 1, 0, 0, 0, 0});
  t.Folder("d/sub");
  t.File("f", {2001, 1, 1, 0, 0, 0, 0});
  ASSERT_TRUE(t.LinkFolder("link", "d"));
  FileSystem& fs = SystemFileSystem();
  const FileSystem::Handle root = fs.OpenFolderToChange(t.Path());
  ASSERT_GE(root, 0);
  EXPECT_EQ(fs.OpenSubfolderToChange(root, "link"), FileSystem::kNoHandle);
  EXPECT_EQ(fs.OpenSubfolderToChange(root, "f"), FileSystem::kNoHandle);
  EXPECT_EQ(fs.OpenSubfolderToChange(root, "missing"), FileSystem::kNoHandle);

  const FileSystem::Handle d = fs.OpenSubfolderToChange(root, "d");
  ASSERT_GE(d, 0);
  FolderId id;
  ASSERT_TRUE(fs.Identify(d, id));
  FolderId rootId;
  ASSERT_TRUE(fs.Identify(root, rootId));
  EXPECT_EQ(id.mount, rootId.mount);
  EXPECT_TRUE(fs.FolderStillIs(d, id.dev, id.ino));
  FoundEntry old;
  ASSERT_TRUE(fs.StatEntryNow(d, "old", old));
  EXPECT_TRUE(fs.RemoveFileIfOlder(d, "old", old.dev, old.ino, PackDos({2002, 1, 1, 0, 0, 0, 0})));
  EXPECT_FALSE(t.Exists("d/old"));
  const FileSystem::Handle sub = fs.OpenSubfolderToChange(d, "sub");
  EXPECT_GE(sub, 0);
  fs.Close(sub);
  FoundEntry folder;
  ASSERT_TRUE(fs.StatEntryNow(d, "sub", folder));
  EXPECT_TRUE(fs.RemoveFolderIfSame(d, "sub", folder.dev, folder.ino));
  EXPECT_FALSE(t.Exists("d/sub"));
  fs.Close(d);
  fs.Close(root);
}

}  // namespace
}  // namespace qm

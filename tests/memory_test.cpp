// Memory that follows the names: entries refer to their tree nodes and their paths are made on
// demand, tree nodes stay small, and the tree an entry list refers to lives as long as the list.
#include <gtest/gtest.h>

#include <new>

#include "tests/example_tree.h"
#include "tests/script_app.h"
#include "tests/temp_tree.h"
#include "ui/form1.h"

namespace qm {
namespace {

// A tree of millions is mostly nodes: beside its name a node holds its children's list, its
// identity, date, depth, cutoff, attributes and age, and nothing else (no vtable pointer).
TEST(TreeNode, HoldsItsFieldsAndNothingMore) {
  EXPECT_LE(sizeof(TFileInfo), sizeof(std::string) + 5 * sizeof(uint64_t));
}

TEST(EntryPaths, InListOrderAndOutOfItSameAsFromTheParentLinks) {
  TFileInfo root = test::ExampleTree();
  TFileInfo& sub = (*root.Children)[1];
  TFileInfo& hidden = test::AddFolder(sub, "hid", 0, 18);
  hidden.AddChild("deep.txt", 0, 32);
  test::AddFolder(hidden, "inner", 0).AddChild("x", 0, 32);
  root.AddChild("last", 0, 32);
  TEntryList list;
  ASSERT_TRUE(root.FillEntryList(list));
  std::vector<std::string> want;  // below the root, joined with the system's separator
  for (const char* below : {"", "/old.log", "/sub", "/sub/hid", "/sub/hid/deep.txt",
                            "/sub/hid/inner", "/sub/hid/inner/x", "/last"}) {
    want.push_back("D:/share/tmp" + test::Native(below));
  }
  ASSERT_EQ(list.size(), want.size());
  EntryPaths inOrder(list);
  for (size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(PathOf(list, i), want[i]) << i;
    EXPECT_EQ(inOrder.At(i), want[i]) << i;
  }
  // Visits that skip entries or go back still give each entry its own path.
  EntryPaths skipping(list);
  for (size_t i : {6u, 2u, 7u, 4u, 0u, 5u}) EXPECT_EQ(skipping.At(i), want[i]) << i;
}

// A file system that runs out of memory in a search once told to.
class ExhaustedFs : public FileSystem {
 public:
  bool exhausted = false;
  Handle OpenFolder(const std::string& path) override { return real_.OpenFolder(path); }
  Handle OpenSubfolder(Handle parent, const std::string& name) override {
    return real_.OpenSubfolder(parent, name);
  }
  void Close(Handle h) override { real_.Close(h); }
  bool Identify(Handle h, FolderId& id) override { return real_.Identify(h, id); }
  bool ReadFolder(Handle h, const std::function<void(FoundEntry&&)>& sink) override {
    if (exhausted) throw std::bad_alloc();
    return real_.ReadFolder(h, sink);
  }
  bool StatEntry(Handle parent, const std::string& name, FoundEntry& out) override {
    return real_.StatEntry(parent, name, out);
  }
  bool RemoveFile(Handle parent, const std::string& name) override {
    return real_.RemoveFile(parent, name);
  }
  bool RemoveFolder(Handle parent, const std::string& name) override {
    return real_.RemoveFolder(parent, name);
  }
  bool FolderExists(const std::string& path) override { return real_.FolderExists(path); }

 private:
  FileSystem& real_ = SystemFileSystem();
};

// The entries refer to the tree they were filled from: a search that fails in a later run must
// leave them whole, and the deletion command then still works on them.
TEST(EntryLifetime, FailedSearchLeavesThePreviousEntriesUsable) {
  test::TempTree t;
  t.File("sub/old.txt", {2001, 1, 1, 0, 0, 0, 0});
  t.File("new.txt", {2030, 1, 1, 0, 0, 0, 0});
  ExhaustedFs fs;
  test::ScriptApp app;
  test::FakeClock clock({2026, 12, 11, 10, 0, 0, 0});
  TForm1 form({"PATH=" + t.Path(), "DAYS=30", "DEBUG=1"}, app, fs, clock);
  ASSERT_TRUE(form.FormCreate());
  form.N1Click();
  form.Timer1Timer();
  ASSERT_EQ(form.EntryList.size(), 4u);
  std::vector<std::string> paths;
  for (size_t i = 0; i < form.EntryList.size(); ++i) paths.push_back(PathOf(form.EntryList, i));

  fs.exhausted = true;
  form.N1Click();
  form.Timer1Timer();
  EXPECT_EQ(form.ListBox1.Line(form.ListBox1.Count() - 1),
            "■ファイル検索処理でエラーが発生しました■");
  ASSERT_EQ(form.EntryList.size(), paths.size());
  for (size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(PathOf(form.EntryList, i), paths[i]);

  fs.exhausted = false;
  form.N2Click();
  EXPECT_FALSE(t.Exists("sub/old.txt"));
  EXPECT_FALSE(t.Exists("sub"));
  EXPECT_TRUE(t.Exists("new.txt"));
  // A later run that succeeds lists the tree as it is now.
  form.N1Click();
  form.Timer1Timer();
  EXPECT_EQ(form.EntryList.size(), 2u);
  form.Close();
  EXPECT_TRUE(form.EntryList.empty());
}

}  // namespace
}  // namespace qm

// The example tree of the listing tests, built in memory.
#include "tests/example_tree.h"

#include <deque>

namespace qm::test {

// The root gets one file, "old.log", and one empty folder, "sub", so a listing of it has three
// entries.
TFileInfo ExampleTree() {
  TFileInfo root;
  root.Name = kExampleRoot;
  root.FileDate = PackDos({2009, 3, 1, 10, 15, 0, 0});
  root.AddChild("old.log", PackDos({2008, 12, 24, 18, 30, 0, 0}), 32,
                PackDos({2009, 1, 31, 0, 0, 0, 0}));
  AddFolder(root, "sub", PackDos({2009, 2, 2, 11, 11, 0, 0}));
  return root;
}

TFileInfo& AddFolder(TFileInfo& parent, const std::string& name, uint32_t date, int32_t attr) {
  return parent.AddChild(name, date, attr);
}

TEntryList ExampleResults() {
  // Every tree built here stays alive at a fixed address, because push_back on a deque never moves
  // the elements already in it.
  static std::deque<TFileInfo> trees;
  TEntryList entries;
  trees.push_back(ExampleTree());
  trees.back().FillEntryList(entries);
  // The marks go by the order that FillEntryList gives the entries.
  entries[1].Done = 1;
  entries[2].DelMark = 1;
  entries[2].Done = 1;
  return entries;
}

}  // namespace qm::test

// The scan on a POSIX disk: attribute words, odd byte names, links not followed, FIFOs, times
// out of the DOS range, and a chain deeper than the handles the process may hold.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "tests/fake_clock.h"
#include "tests/temp_tree.h"
#include "tree/entry_list.h"
#include "tree/file_info.h"

namespace qm {
namespace {

using test::FakeClock;

const uint32_t kCutoff = PackDos({2009, 1, 1, 0, 0, 0, 0});

// Real disk: attributes, odd names, links not followed, times in and out of the DOS range.
TEST(ScanDisk, AttributesNamesAndLinks) {
  test::TempTree outside;
  outside.File("precious.txt", {2000, 1, 1, 0, 0, 0, 0});
  test::TempTree t;
  t.File("old.txt", {2008, 12, 31, 23, 59, 59, 0});
  t.File("new.txt", {2009, 1, 1, 0, 0, 0, 0});
  t.File(".dot", {2000, 1, 1, 0, 0, 0, 0});
  t.File("ro.txt", {2000, 1, 1, 0, 0, 0, 0});
  chmod((t / "ro.txt").c_str(), 0444);
  t.File("ancient", {1970, 1, 2, 0, 0, 0, 0});
  const std::string odd = std::string("bad\xff\xfe name\\with\nnewline");
  t.File(odd, {2000, 1, 1, 0, 0, 0, 0});
  ASSERT_EQ(symlink(outside.Path().c_str(), (t / "link").c_str()), 0);
  ASSERT_EQ(symlink((outside / "precious.txt").c_str(), (t / "flink").c_str()), 0);
  ASSERT_EQ(mkfifo((t / "fifo").c_str(), 0644), 0);

  FakeClock clock({2009, 3, 1, 0, 0, 0, 0});
  TFileInfo root;
  ASSERT_TRUE(root.BuildTree(t.Path(), kCutoff, SystemFileSystem(), clock));
  TEntryList list;
  ASSERT_TRUE(root.FillEntryList(list));
  std::map<std::string, const EFRec*> byName;
  for (const EFRec& e : list) byName[std::string(e.Name())] = &e;
  ASSERT_EQ(list.size(), 10u);
  EXPECT_EQ(byName["old.txt"]->DelMark, 1);
  EXPECT_EQ(byName["old.txt"]->Attr(), 32);
  EXPECT_EQ(byName["new.txt"]->DelMark, 0);
  EXPECT_EQ(byName[".dot"]->Attr(), 34);
  EXPECT_EQ(byName["ro.txt"]->Attr(), 33);
  EXPECT_EQ(byName["ancient"]->DelMark, 1);
  EXPECT_EQ(byName["ancient"]->FileDate(), PackDos({1980, 1, 1, 0, 0, 0, 0}));
  ASSERT_TRUE(byName.count(odd));
  EXPECT_EQ(PathOf(list, static_cast<size_t>(byName[odd] - list.data())), t.Path() + "/" + odd);
  EXPECT_EQ(byName["link"]->Attr(), 1024 | 16);
  EXPECT_EQ(byName["link"]->Kind, "FALSE");
  EXPECT_EQ(byName["link"]->DelMark, 0);
  EXPECT_EQ(byName["link"]->Depth(), 1);
  EXPECT_EQ(byName["flink"]->Attr(), 1024);
  EXPECT_EQ(byName["fifo"]->Attr(), 4);
  EXPECT_EQ(byName.count("precious.txt"), 0u);  // the link was not followed
}

// 10,000 nested folders: paths far beyond PATH_MAX, no recursion, bounded handles.
// A folder far larger than one read of its records: counted first, then read again, it gives
// every entry once, in the order the system keeps them, in a list made at its exact size.
TEST(ScanDisk, FolderLargerThanOneReadKeepsEveryEntryInOrder) {
  test::TempTree t;
  const int dfd = open(t.Path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(dfd, 0);
  const struct timespec oldTime[2] = {{1000000000, 0}, {1000000000, 0}};  // 2001
  for (int i = 0; i < 6000; ++i) {
    const std::string name = "entry-with-a-name-long-enough-to-fill-reads-" + std::to_string(i);
    const int fd = openat(dfd, name.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    if (i % 3 == 0) futimens(fd, oldTime);
    close(fd);
  }
  ASSERT_EQ(mkdirat(dfd, "sub", 0755), 0);
  close(dfd);
  std::vector<std::string> listed;  // as the C library lists them
  DIR* dir = opendir(t.Path().c_str());
  ASSERT_NE(dir, nullptr);
  while (const struct dirent* d = readdir(dir)) {
    const std::string name = d->d_name;
    if (name != "." && name != "..") listed.push_back(name);
  }
  closedir(dir);

  FakeClock clock({2009, 3, 1, 0, 0, 0, 0});
  for (unsigned workers : {1u, 4u}) {
    TFileInfo root;
    ASSERT_TRUE(root.BuildTree(t.Path(), kCutoff, SystemFileSystem(), clock, workers));
    ASSERT_EQ(root.ChildCount(), 6001);
    EXPECT_EQ(root.Children->capacity(), root.Children->size());
    for (size_t i = 0; i < listed.size(); ++i) {
      const TFileInfo& child = (*root.Children)[i];
      ASSERT_EQ(child.Name, listed[i]) << i;
      const size_t dash = child.Name.rfind('-');
      const bool old = dash != std::string::npos && std::stoi(child.Name.substr(dash + 1)) % 3 == 0;
      EXPECT_EQ(child.Old, child.Name == "sub" ? 0 : old ? 1 : 0) << child.Name;
    }
  }
}

TEST(ScanDisk, DeepChain) {
  test::TempTree t;
  const int kDepth = 10000;
  int fd = open(t.Path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  for (int i = 0; i < kDepth; ++i) {
    ASSERT_EQ(mkdirat(fd, "dd", 0755), 0);
    const int next = openat(fd, "dd", O_RDONLY | O_DIRECTORY);
    close(fd);
    ASSERT_GE(next, 0);
    fd = next;
  }
  ASSERT_EQ(close(openat(fd, "leaf", O_CREAT | O_WRONLY, 0644)), 0);
  close(fd);

  struct rlimit old {};
  getrlimit(RLIMIT_NOFILE, &old);
  struct rlimit low = old;
  low.rlim_cur = 256;  // a scan that held a handle per level would run out here
  setrlimit(RLIMIT_NOFILE, &low);
  FakeClock clock({2009, 3, 1, 0, 0, 0, 0});
  {
    TFileInfo root;
    const bool built = root.BuildTree(t.Path(), kCutoff, SystemFileSystem(), clock);
    setrlimit(RLIMIT_NOFILE, &old);
    ASSERT_TRUE(built);
    TEntryList list;
    ASSERT_TRUE(root.FillEntryList(list));
    ASSERT_EQ(list.size(), static_cast<size_t>(kDepth + 2));
    EXPECT_EQ(list.back().Depth(), kDepth);
    EXPECT_GT(PathOf(list, list.size() - 1).size(), 30000u);
    EXPECT_EQ(list.back().Name(), "leaf");
  }
}

}  // namespace
}  // namespace qm

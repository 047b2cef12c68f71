// Whole runs through a FUSE file system (bindfs) that caches attributes, as a share's client
// does: another client changes the tree behind the cache between the scan and the deletion.
// Skipped with a message where bindfs or FUSE mounts are not available.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/log_lines.h"
#include "tests/script_app.h"
#include "tests/temp_tree.h"
#include "ui/form1.h"

namespace qm {
namespace {

const CivilTime kNow{2026, 12, 11, 10, 0, 0, 0};  // DAYS=30: cutoff 2026/11/11 00:00
const CivilTime kOld{2001, 1, 1, 0, 0, 0, 0};
constexpr int kFiles = 20;

// A bindfs view of `source` at `point` whose attributes and names stay cached for a minute,
// longer than any run here: only a check that asks past the cache sees a change.
class CachingMount {
 public:
  CachingMount(const std::string& source, const std::string& point) : point_(point) {
    std::filesystem::create_directories(point);
    const std::string command =
        "bindfs -o attr_timeout=60,entry_timeout=60 '" + source + "' '" + point + "' 2>/dev/null";
    mounted_ =
        std::system("command -v bindfs >/dev/null 2>&1") == 0 && std::system(command.c_str()) == 0;
  }
  ~CachingMount() {
    if (mounted_ && umount2(point_.c_str(), MNT_DETACH) != 0) {
      std::system(("fusermount -uz '" + point_ + "' 2>/dev/null").c_str());
    }
  }
  bool Mounted() const { return mounted_; }

 private:
  std::string point_;
  bool mounted_ = false;
};

// Between the scan and the deletion, on the server's side: the folder "sub" becomes a link to a
// folder outside the target holding files of the same names, and every old file "r…" of the
// target is written anew.
void ChangeBehindTheCache(test::TempTree& t) {
  std::filesystem::rename(t / "server/target/sub", t / "server/sub.moved");
  std::filesystem::create_directory_symlink("../outside", t / "server/target/sub");
  for (int i = 0; i < kFiles; ++i) {
    test::WriteBytes(t / ("server/target/r" + std::to_string(i)), "written after the scan");
  }
}

TEST(ShareCache, ChangesBehindTheCacheAreNeverDeleted) {
  for (const int debugLevel : {0, 1}) {
    SCOPED_TRACE(debugLevel);
    test::TempTree t;
    for (int i = 0; i < kFiles; ++i) {
      const std::string n = std::to_string(i);
      t.File("server/target/sub/f" + n, kOld);
      t.File("server/outside/f" + n, kOld);
      t.File("server/target/r" + n, kOld);
    }
    CachingMount mount(t / "server", t / "share");
    if (!mount.Mounted()) GTEST_SKIP() << "bindfs can't mount here (FUSE unavailable)";

    test::ScriptApp app;
    test::FakeClock clock(kNow);
    const std::string log = t / "run.log";
    TForm1 form({"PATH=" + t / "share/target", "DAYS=30", "DEBUG=" + std::to_string(debugLevel),
                 "LOGX=" + log},
                app, SystemFileSystem(), clock);
    ASSERT_TRUE(form.FormCreate());
    if (debugLevel == 0) {
      // The run's second event point follows the scan and comes before the passes.
      app.onProcess = [&t](int call) {
        if (call == 2) ChangeBehindTheCache(t);
      };
    } else {
      form.N1Click();
    }
    clock.Advance(3000);
    form.Timer1Timer();
    if (debugLevel == 1) {
      ChangeBehindTheCache(t);
      form.N2Click();
      form.Close();
    }

    for (int i = 0; i < kFiles; ++i) {
      const std::string n = std::to_string(i);
      EXPECT_TRUE(t.Exists("server/outside/f" + n)) << "outside the target: f" << n;
      EXPECT_TRUE(t.Exists("server/target/r" + n)) << "written after the scan: r" << n;
    }
    const auto lines = test::LogLines(log);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Quillmoor削除終了しました");
  }
}

}  // namespace
}  // namespace qm

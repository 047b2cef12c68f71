// Whole runs through a client that caches names and attributes, as a share's client does:
// another client changes the tree behind the cache between the scan and the deletion. The
// client is a caching FUSE file system (bindfs) or a real SMB share (smbd and smbnetfs).
// Skipped with a message where those or FUSE mounts are not available.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "tests/log_lines.h"
#include "tests/script_app.h"
#include "tests/smb_share_posix.h"
#include "tests/temp_tree.h"
#include "ui/form1.h"

namespace qm {
namespace {

const CivilTime kNow{2026, 12, 11, 10, 0, 0, 0};  // DAYS=30: cutoff 2026/11/11 00:00
const CivilTime kOld{2001, 1, 1, 0, 0, 0, 0};
constexpr int kFiles = 20;

// The client's view of the server's folder "server/target".
class ShareView {
 public:
  virtual ~ShareView() = default;
  // Empty once mounted.
  virtual std::string WhyNot() const = 0;
  virtual std::string Target() const = 0;
};

// A bindfs view of `source` at `point` whose attributes and names stay cached for a minute,
// longer than any run here: only a check that asks past the cache sees a change.
class CachingMount final : public ShareView {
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
  std::string WhyNot() const override {
    return mounted_ ? "" : "bindfs can't mount here (FUSE unavailable)";
  }
  std::string Target() const override { return point_ + "/target"; }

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

// The server's folder "server/target" as a guest share of a real SMB server, through smbnetfs.
class SmbView final : public ShareView {
 public:
  explicit SmbView(const test::TempTree& t) : share_(t / "server/target", t / "smb") {}
  std::string WhyNot() const override { return share_.WhyNot(); }
  std::string Target() const override { return share_.Path(); }

 private:
  test::SmbShare share_;
};

using MountView = std::function<std::unique_ptr<ShareView>(const test::TempTree&)>;

// Automatic mode changes the tree at the run's second event point, manual mode between the
// list and the deletion; nothing outside the target and nothing written anew may go.
void ChangesBehindTheCacheAreNeverDeleted(const MountView& mountView) {
  for (const int debugLevel : {0, 1}) {
    SCOPED_TRACE(debugLevel);
    test::TempTree t;
    for (int i = 0; i < kFiles; ++i) {
      const std::string n = std::to_string(i);
      t.File("server/target/sub/f" + n, kOld);
      t.File("server/outside/f" + n, kOld);
      t.File("server/target/r" + n, kOld);
    }
    t.File("server/target/untouched", kOld);  // shows that the run saw the tree at all
    const auto view = mountView(t);
    if (!view->WhyNot().empty()) GTEST_SKIP() << view->WhyNot();

    test::ScriptApp app;
    test::FakeClock clock(kNow);
    const std::string log = t / "run.log";
    TForm1 form(
        {"PATH=" + view->Target(), "DAYS=30", "DEBUG=" + std::to_string(debugLevel), "LOGX=" + log},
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
    EXPECT_FALSE(t.Exists("server/target/untouched"));
    const auto lines = test::LogLines(log);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Quillmoor削除終了しました");
  }
}

TEST(ShareCache, ChangesBehindTheCacheAreNeverDeleted) {
  ChangesBehindTheCacheAreNeverDeleted([](const test::TempTree& t) {
    return std::make_unique<CachingMount>(t / "server", t / "share");
  });
}

// The link out of the share is followed by the server itself, so the client sees a folder
// where the link is, and the same names in it.
TEST(ShareCache, ChangesBehindAnSmbShareAreNeverDeleted) {
  ChangesBehindTheCacheAreNeverDeleted(
      [](const test::TempTree& t) { return std::make_unique<SmbView>(t); });
}

}  // namespace
}  // namespace qm

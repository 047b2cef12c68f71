// Times a whole cleanup (scan, entry list, file pass, folder pass) on a generated tree against
// its peers, each on its own identical copy of the tree (cp -a, written out, untimed), in the
// same process: `find -delete` for the old files and then for the empty folders, and
// `systemd-tmpfiles --clean` with an age line (by modification time). Quillmoor runs with the
// worker count it finds for itself and with one thread. Checks that Quillmoor and the find pair
// left the same entries behind, and the same files as systemd-tmpfiles (which keeps emptied
// folders).
// Usage: cleanup_bench [ENTRIES] [WORK FOLDER] [ROUNDS] [--bytes=N | --mix]
//                      [--fuse | --smb | --smb=server-ids]
//   ENTRIES 1000000, WORK FOLDER /tmp, ROUNDS 1 by default; with more rounds the order turns
//   and the median time of each contender is shown. --bytes: bytes in every file (default 0);
//   --mix: 1, 4, 8 and 32 KiB in turn. --fuse: every copy is worked on through a bindfs
//   pass-through mount under the work folder (apt packages bindfs, fuse), a stand-in for a
//   network share; bindfs serves calls side by side, as a share's server does, and the mounts
//   are always taken down again. --smb: every copy is a real SMB share instead, served by a
//   private smbd and mounted with smbnetfs (as root; apt packages samba, smbnetfs), its names
//   and attributes cached for a minute, entries numbered by the client; the servers are always
//   stopped again. --smb=server-ids: Quillmoor's shares carry the server's file ids instead
//   (smbnetfs use_ino, which reads every entry's id when a folder is opened); the peers can't
//   work there, as readdir() skips every entry of such a share (inode number 0 in its
//   listings), and keep the client's numbers.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/worker_pool.h"
#include "bench/bench_tree.h"
#include "cleanup/passes.h"
#include "cleanup/removal_workers.h"
#include "platform/walk_workers.h"
#include "tests/smb_share_posix.h"
#include "tree/entry_list.h"
#include "tree/file_info.h"

namespace {

// A window that shows nothing and has no events to handle.
class QuietHost final : public qm::PassHost {
 public:
  void ReportStage(const char*, qm::TDateTime) override {}
  void MarkLine(size_t) override {}
  void ScrollTo(size_t) override {}
  bool EventPoint() override { return true; }
  void WalkEnded(qm::PassKind) override {}
  void Failed(const char*) noexcept override {}
};

struct Times {
  double scan = 0;
  double files = 0;
  double folders = 0;
  unsigned filesWorkers = 0;  // removal workers at the end of each pass
  unsigned foldersWorkers = 0;
  double Total() const { return scan + files + folders; }
};

bool RunCleanup(const std::string& target, uint32_t cutoff, unsigned workers, Times& times) {
  qm::SystemClock clock;
  QuietHost host;
  qm::TEntryList entries;
  const qm::PassWork work{entries, qm::SystemFileSystem(),   clock,
                          cutoff,  qm::PassMode::kAutomatic, workers};
  const double start = qm::bench::Seconds();
  qm::TFileInfo root;
  if (!root.BuildTree(target, cutoff, qm::SystemFileSystem(), clock, workers) ||
      !root.FillEntryList(entries)) {
    return false;
  }
  const double scanned = qm::bench::Seconds();
  if (!qm::DeleteFiles(host, work, 0)) return false;
  times.filesWorkers = qm::LastRemovalWorkers();
  const double deleted = qm::bench::Seconds();
  if (!qm::RemoveFolders(host, work, 0)) return false;
  times.foldersWorkers = qm::LastRemovalWorkers();
  times.scan = scanned - start;
  times.files = deleted - scanned;
  times.folders = qm::bench::Seconds() - deleted;
  return true;
}

std::string Quoted(const std::string& s) {
  return "'" + s + "'";
}

bool Run(const std::string& command) {
  return std::system(command.c_str()) == 0;
}

enum class Via { kFolder, kBindfs, kSmb };

// One contender's copy of the tree: a folder, or a backing folder mounted by bindfs or served
// as an SMB share.
class Copy {
 public:
  Copy(const std::string& base, const std::string& name, Via via, bool serverIds = true)
      : serverIds_(serverIds),
        backing_(base + "/" + name + (via != Via::kFolder ? "-backing" : "")),
        smbWork_(base + "/" + name + "-smb"),
        path_(via == Via::kBindfs ? base + "/" + name
              : via == Via::kSmb  ? smbWork_ + "/mnt/127.0.0.1/share"
                                  : backing_),
        fuse_(via == Via::kBindfs),
        smb_(via == Via::kSmb) {}
  ~Copy() { Unmount(); }
  const std::string& Path() const { return path_; }
  bool Make(const std::string& master) {
    Unmount();
    if (!Run("rm -rf " + Quoted(backing_) + " && cp -a " + Quoted(master) + " " + Quoted(backing_) +
             " && sync")) {
      return false;
    }
    if (smb_) {
      share_ = std::make_unique<qm::test::SmbShare>(backing_, smbWork_, serverIds_);
      if (!share_->WhyNot().empty()) std::fprintf(stderr, "%s\n", share_->WhyNot().c_str());
      return share_->WhyNot().empty() && share_->Path() == path_;
    }
    if (!fuse_) return true;
    mounted_ = Run("mkdir -p " + Quoted(path_) + " && bindfs --multithreaded " + Quoted(backing_) +
                   " " + Quoted(path_));
    return mounted_;
  }
  void Unmount() {
    share_.reset();
    if (mounted_ && !Run("fusermount -u " + Quoted(path_) + " || umount -l " + Quoted(path_))) {
      std::fprintf(stderr, "could not unmount %s\n", path_.c_str());
    }
    mounted_ = false;
  }
  // What is left below the copy, one relative path a line, sorted; only files when asked.
  std::string Left(const std::string& out, bool filesOnly) const {
    Run("cd " + Quoted(backing_) + " && find . " + (filesOnly ? "-type f " : "") + "| sort > " +
        Quoted(out));
    return out;
  }

 private:
  bool serverIds_;
  std::string backing_;
  std::string smbWork_;
  std::string path_;
  bool fuse_;
  bool smb_;
  bool mounted_ = false;
  std::unique_ptr<qm::test::SmbShare> share_;
};

// A contender's rounds; the median one is shown (the lower middle of an even count).
struct Median {
  std::vector<std::pair<double, std::string>> rounds;
  double total = 0;
  std::string detail;
  void Offer(double t, const std::string& d) {
    rounds.emplace_back(t, d);
    std::vector<std::pair<double, std::string>> sorted = rounds;
    std::sort(sorted.begin(), sorted.end());
    total = sorted[(sorted.size() - 1) / 2].first;
    detail = sorted[(sorted.size() - 1) / 2].second;
  }
};

}  // namespace

int main(int argc, char** argv) {
  using namespace qm;
  bench::TreeShape shape;
  std::vector<std::string> positional;
  Via via = Via::kFolder;
  bool serverIds = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--bytes=", 0) == 0) {
      shape.fileBytes = std::strtoull(arg.c_str() + 8, nullptr, 10);
    } else if (arg == "--mix") {
      shape.fileBytes = bench::kSizeMix;
    } else if (arg == "--fuse") {
      via = Via::kBindfs;
    } else if (arg == "--smb" || arg == "--smb=server-ids") {
      via = Via::kSmb;
      serverIds = arg != "--smb";
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() > 0) shape.entries = std::strtoull(positional[0].c_str(), nullptr, 10);
  std::string templ =
      (positional.size() > 1 ? positional[1] : std::string("/tmp")) + "/quillmoor-cleanup-XXXXXX";
  const int rounds = positional.size() > 2 ? std::max(1, std::atoi(positional[2].c_str())) : 1;
  if (mkdtemp(templ.data()) == nullptr) return 1;
  const std::string base = templ;
  const std::string master = base + "/master";
  if (!Run("mkdir " + Quoted(master))) return 1;

  const double t0 = bench::Seconds();
  const size_t made = bench::MakeTree(master, shape);
  const RemovalPlan plan = RemovalWorkersFor(SystemFileSystem(), 0);
  std::printf("generated %zu entries (%s) in %.1f s; scan workers %u, removal workers %s %u%s\n",
              made,
              shape.fileBytes == bench::kSizeMix ? "files of 1, 4, 8, 32 KiB"
              : shape.fileBytes == 0             ? "empty files"
                                     : (std::to_string(shape.fileBytes) + "-byte files").c_str(),
              bench::Seconds() - t0, WorkersFor(SystemFileSystem(), 0),
              plan.adaptive ? "found at run time, at most" : "fixed at", plan.most,
              via == Via::kBindfs ? ", through bindfs"
              : via == Via::kSmb  ? ", through an SMB share (smbnetfs)"
                                  : "");

  // Between the generator's old (2020-01-01) and new (2026-12-01) times, far from both; the
  // age line of systemd-tmpfiles falls between them as well.
  const uint32_t cutoff = PackDos({2023, 1, 1, 0, 0, 0, 0});
  const std::string cutoffText = "2023-01-01 00:00:00";
  Copy ours(base, "ours", via, serverIds), one(base, "one", via, serverIds),
      find(base, "find", via, false), tmpfiles(base, "tmpfiles", via, false);
  const std::string tmpfilesConf = base + "/age.conf";
  {
    FILE* f = std::fopen(tmpfilesConf.c_str(), "w");
    if (f == nullptr) return 1;
    std::fprintf(f, "e %s - - - m:1000d\n", tmpfiles.Path().c_str());
    std::fclose(f);
  }

  Median bestOurs, bestOne, bestFind, bestTmpfiles;
  bool same = true;
  bool failed = false;
  enum { kOurs, kOne, kFind, kTmpfiles, kContenders };
  for (int round = 0; round < rounds && !failed; ++round) {
    // The shared disk drifts; turning the order each round keeps the drift from taking sides.
    for (int turn = 0; turn < kContenders && !failed; ++turn) {
      const int who = (turn + round) % kContenders;
      Copy& copy = who == kOurs ? ours : who == kOne ? one : who == kFind ? find : tmpfiles;
      if (!copy.Make(master)) {
        std::fprintf(stderr, "could not make the copy %s\n", copy.Path().c_str());
        failed = true;
        break;
      }
      char detail[160];
      if (who == kOurs || who == kOne) {
        Times times;
        if (!RunCleanup(copy.Path(), cutoff, who == kOurs ? 0 : 1, times)) {
          std::fprintf(stderr, "cleanup failed\n");
          failed = true;
          break;
        }
        const std::string ends = who == kOurs ? ", removal workers at the passes' ends " +
                                                    std::to_string(times.filesWorkers) + " and " +
                                                    std::to_string(times.foldersWorkers)
                                              : "";
        std::snprintf(detail, sizeof detail,
                      "scan and entry list %.2f s, files %.2f s, folders %.2f s%s", times.scan,
                      times.files, times.folders, ends.c_str());
        (who == kOurs ? bestOurs : bestOne).Offer(times.Total(), detail);
      } else if (who == kFind) {
        const double files =
            bench::TimeCommand("find " + Quoted(copy.Path()) + " -type f ! -newermt " +
                               Quoted(cutoffText) + " -delete");
        const double folders = bench::TimeCommand("find " + Quoted(copy.Path()) +
                                                  " -mindepth 1 -depth -type d -empty -delete");
        std::snprintf(detail, sizeof detail, "files %.2f s, empty folders %.2f s", files, folders);
        bestFind.Offer(files + folders, detail);
      } else {
        const double t = bench::TimeCommand("systemd-tmpfiles --clean " + Quoted(tmpfilesConf));
        bestTmpfiles.Offer(t, "old files only; emptied folders stay");
      }
    }
    if (failed) break;
    auto cmp = [](const std::string& a, const std::string& b) {
      return Run("cmp -s " + Quoted(a) + " " + Quoted(b));
    };
    same =
        same && cmp(ours.Left(base + "/left-ours", false), find.Left(base + "/left-find", false));
    same = same && cmp(one.Left(base + "/left-one", false), base + "/left-find");
    same = same && cmp(ours.Left(base + "/files-ours", true),
                       tmpfiles.Left(base + "/files-tmpfiles", true));
  }
  for (Copy* c : {&ours, &one, &find, &tmpfiles}) c->Unmount();
  const size_t peak = bench::PeakRss();
  bench::TimeCommand("rm -rf " + Quoted(base));
  if (failed) return 1;

  if (rounds > 1) std::printf("median of %d rounds:\n", rounds);
  std::printf("quillmoor, adaptive:   %7.2f s (%s)\n", bestOurs.total, bestOurs.detail.c_str());
  std::printf("quillmoor, one thread: %7.2f s (%s)\n", bestOne.total, bestOne.detail.c_str());
  {
    std::printf("find -delete pair:     %7.2f s (%s)\n", bestFind.total, bestFind.detail.c_str());
    std::printf("systemd-tmpfiles:      %7.2f s (%s)\n", bestTmpfiles.total,
                bestTmpfiles.detail.c_str());
    std::printf("ratio quillmoor/find:             %.2f (one thread %.2f)\n",
                bestOurs.total / bestFind.total, bestOne.total / bestFind.total);
    std::printf("ratio quillmoor/systemd-tmpfiles: %.2f (one thread %.2f)\n",
                bestOurs.total / bestTmpfiles.total, bestOne.total / bestTmpfiles.total);
  }
  std::printf("peak memory: %.1f MiB\n", peak / 1048576.0);
  std::printf("entries left behind identical: %s\n", same ? "yes" : "NO");
  return same ? 0 : 1;
}

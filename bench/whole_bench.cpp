// Whole runs as whole processes on identical trees, interleaved, against GNU find and the
// machine's floor (bench/floor_walker.h on 8 threads): Quillmoor's automatic run (LOG=) with
// its own worker count and with one thread. Prints each contender's median wall time, its user
// and system time, and the ratios to find and to the floor. The automatic run's three-second
// start delay, an idle wait, is taken off its wall time.
// Usage: whole_bench scan|cleanup [ENTRIES] [WORK FOLDER] [--rounds=N] [--bytes=N]
//        [--one-folder] [--cold]
//   scan: nothing is old (find T -mtime +3650 prints nothing); cleanup: every contender on its
//   own copy (cp -a, written out, untimed) removes the old files and the emptied folders (the
//   find pair: -type f -mtime +1000 -delete, then -mindepth 1 -type d -empty -delete), and what
//   is left must be the same. ENTRIES 1000000, WORK FOLDER /tmp, 3 rounds; --one-folder puts
//   every file in one folder; --cold drops the page cache before each run (root only).
//   The program is $QUILLMOOR_BIN, or `quillmoor` beside this benchmark.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "bench/bench_tree.h"
#include "bench/floor_walker.h"

namespace {

constexpr int kScanDays = 3650;     // before every file the generator makes
constexpr int kCleanupDays = 1000;  // between its old and its new files
// An automatic run starts three seconds after the program does, an idle wait not counted here.
constexpr double kStartDelay = 3.0;

struct Timed {
  bool ok = false;
  double wall = 0;
  double user = 0;
  double sys = 0;
};

// Runs argv (with QUILLMOOR_THREADS set when `threads` is not empty), output discarded.
Timed RunProcess(const std::vector<std::string>& args, const char* threads = nullptr) {
  Timed t;
  const double start = qm::bench::Seconds();
  const pid_t pid = fork();
  if (pid == 0) {
    std::freopen("/dev/null", "r", stdin);
    std::freopen("/dev/null", "w", stdout);
    setenv("QUILLMOOR_CONSOLE", "1", 1);
    if (threads != nullptr) setenv("QUILLMOOR_THREADS", threads, 1);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  struct rusage ru {};
  if (pid < 0 || wait4(pid, &status, 0, &ru) != pid) return t;
  t.wall = qm::bench::Seconds() - start;
  t.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  t.user = static_cast<double>(ru.ru_utime.tv_sec) + ru.ru_utime.tv_usec / 1e6;
  t.sys = static_cast<double>(ru.ru_stime.tv_sec) + ru.ru_stime.tv_usec / 1e6;
  return t;
}

bool Shell(const std::string& command) {
  return std::system(command.c_str()) == 0;
}

std::string Quoted(const std::string& s) {
  return "'" + s + "'";
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct Contender {
  explicit Contender(const char* l) : label(l) {}
  const char* label;
  std::vector<double> wall, user, sys;
  void Add(const Timed& t) {
    wall.push_back(t.wall);
    user.push_back(t.user);
    sys.push_back(t.sys);
  }
};

std::string Self(const char* argv0) {
  char buffer[4096];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string(argv0);
}

std::string Bin(const std::string& self) {
  if (const char* env = std::getenv("QUILLMOOR_BIN")) return env;
  return self.substr(0, self.rfind('/') + 1) + "quillmoor";
}

}  // namespace

int main(int argc, char** argv) {
  using namespace qm;
  // The floor as a process of its own: whole_bench --floor scan|cleanup TARGET
  if (argc == 4 && std::strcmp(argv[1], "--floor") == 0) {
    const bool cleanup = std::strcmp(argv[2], "cleanup") == 0;
    const time_t cutoff = std::time(nullptr) - static_cast<time_t>(kCleanupDays + 1) * 86400;
    bench::FloorWalk(argv[3], cutoff, cleanup, 8);
    return 0;
  }
  if (argc < 2 || (std::strcmp(argv[1], "scan") != 0 && std::strcmp(argv[1], "cleanup") != 0)) {
    std::fprintf(stderr, "usage: whole_bench scan|cleanup [ENTRIES] [WORK FOLDER] [options]\n");
    return 2;
  }
  const bool cleanup = std::strcmp(argv[1], "cleanup") == 0;
  bench::TreeShape shape;
  std::vector<std::string> positional;
  int rounds = 3;
  bool cold = false;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--bytes=", 0) == 0) {
      shape.fileBytes = std::strtoull(arg.c_str() + 8, nullptr, 10);
    } else if (arg.rfind("--rounds=", 0) == 0) {
      rounds = std::max(1, std::atoi(arg.c_str() + 9));
    } else if (arg == "--one-folder") {
      shape.foldersPerFolder = 0;
    } else if (arg == "--cold") {
      cold = true;
    } else {
      positional.push_back(arg);
    }
  }
  if (!positional.empty()) shape.entries = std::strtoull(positional[0].c_str(), nullptr, 10);
  if (shape.foldersPerFolder == 0) shape.filesPerFolder = shape.entries;
  if (cold && !Shell("sync && echo 3 > /proc/sys/vm/drop_caches 2>/dev/null")) {
    std::printf("cold runs need root (dropping the page cache failed): skipped\n");
    return 0;
  }
  const std::string self = Self(argv[0]);
  const std::string bin = Bin(self);
  std::string templ =
      (positional.size() > 1 ? positional[1] : std::string("/tmp")) + "/quillmoor-whole-XXXXXX";
  if (mkdtemp(templ.data()) == nullptr) return 1;
  const std::string base = templ;
  const std::string master = base + "/master";
  if (!Shell("mkdir " + Quoted(master))) return 1;
  const double t0 = bench::Seconds();
  size_t made = bench::MakeTree(master, shape);
  // The generator leaves its last folders empty; a scan that is to remove nothing goes without
  // them, so that every contender sees the same tree.
  if (!cleanup) {
    Shell("find " + Quoted(master) + " -mindepth 1 -type d -empty -delete");
    if (FILE* count = popen(("find " + Quoted(master) + " -mindepth 1 | wc -l").c_str(), "r")) {
      if (std::fscanf(count, "%zu", &made) != 1) made = 0;
      pclose(count);
    }
  }
  std::printf("%s: %zu entries%s%s, generated in %.1f s; %d rounds, %s\n",
              cleanup ? "cleanup" : "scan", made,
              shape.foldersPerFolder == 0 ? " in one folder" : "",
              shape.fileBytes ? (", files of " + std::to_string(shape.fileBytes) + " bytes").c_str()
                              : ", empty files",
              bench::Seconds() - t0, rounds, cold ? "cold" : "warm");
  std::fflush(stdout);

  enum { kOurs, kOne, kFind, kFloor, kContenders };
  Contender c[kContenders] = {Contender("quillmoor, workers"), Contender("quillmoor, one thread"),
                              Contender(cleanup ? "find -delete pair" : "find -mtime"),
                              Contender("floor, 8 threads")};
  const std::string days = "DAYS=" + std::to_string(cleanup ? kCleanupDays : kScanDays);
  bool failed = false;
  bool same = true;
  for (int round = 0; round < rounds && !failed; ++round) {
    std::string reference;
    for (int turn = 0; turn < kContenders && !failed; ++turn) {
      const int who = (turn + round) % kContenders;
      const std::string target = cleanup ? base + "/copy" : master;
      if (cleanup && !Shell("rm -rf " + Quoted(target) + " && cp -a " + Quoted(master) + " " +
                            Quoted(target) + " && sync")) {
        failed = true;
        break;
      }
      if (cold) {
        Shell("sync && echo 3 > /proc/sys/vm/drop_caches");
      } else {
        Shell("find " + Quoted(target) + " -printf '' 2>/dev/null");  // warm the caches
      }
      Timed t;
      if (who == kOurs || who == kOne) {
        t = RunProcess({bin, "PATH=" + target, days, "LOG="}, who == kOne ? "1" : nullptr);
        t.wall -= kStartDelay;
      } else if (who == kFloor) {
        t = RunProcess({self, "--floor", cleanup ? "cleanup" : "scan", target});
      } else if (!cleanup) {
        t = RunProcess({"find", target, "-mtime", "+" + std::to_string(kScanDays)});
      } else {
        const Timed files = RunProcess({"find", target, "-type", "f", "-mtime",
                                        "+" + std::to_string(kCleanupDays), "-delete"});
        const Timed folders =
            RunProcess({"find", target, "-mindepth", "1", "-type", "d", "-empty", "-delete"});
        t = {files.ok && folders.ok, files.wall + folders.wall, files.user + folders.user,
             files.sys + folders.sys};
      }
      if (!t.ok) {
        std::fprintf(stderr, "%s failed\n", c[who].label);
        failed = true;
        break;
      }
      c[who].Add(t);
      if (cleanup) {
        const std::string left = base + "/left-" + std::to_string(who);
        Shell("cd " + Quoted(target) + " && find . | sort > " + Quoted(left));
        if (reference.empty()) {
          reference = left;
        } else {
          same = same && Shell("cmp -s " + Quoted(reference) + " " + Quoted(left));
        }
      }
    }
  }
  Shell("rm -rf " + Quoted(base));
  if (failed) return 1;
  const double find = Median(c[kFind].wall);
  const double floor = Median(c[kFloor].wall);
  // On a machine shared with other work the wall times drift; the processor time (user and
  // system) drifts far less, so its ratios are shown too.
  auto cpu = [](const Contender& x) {
    std::vector<double> sum;
    for (size_t i = 0; i < x.user.size(); ++i) sum.push_back(x.user[i] + x.sys[i]);
    return Median(sum);
  };
  const double findCpu = cpu(c[kFind]);
  const double floorCpu = cpu(c[kFloor]);
  std::printf("%-24s %8s %8s %8s %7s %7s %9s %9s\n", "median of rounds", "wall s", "user s",
              "sys s", "/find", "/floor", "cpu/find", "cpu/floor");
  for (const Contender& x : c) {
    const double w = Median(x.wall);
    std::printf("%-24s %8.3f %8.3f %8.3f %7.2f %7.2f %9.2f %9.2f\n", x.label, w, Median(x.user),
                Median(x.sys), w / find, w / floor, cpu(x) / findCpu, cpu(x) / floorCpu);
  }
  if (cleanup) std::printf("entries left behind identical: %s\n", same ? "yes" : "NO");
  return same ? 0 : 1;
}

// The floor walker: folders are shared out through one stack; a folder is removed once its own
// listing and all its sub-folders are done and nothing in it stayed.
#include "bench/floor_walker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace qm::bench {
namespace {

struct Dirent64 {
  uint64_t d_ino;
  int64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[1];
};

struct Folder {
  std::string path;
  Folder* parent = nullptr;
  std::atomic<int> pending{1};  // its own listing and each sub-folder not yet finished
  std::atomic<bool> keep{false};
};

class Walker {
 public:
  Walker(time_t cutoff, bool cleanup) : cutoff_(cutoff), cleanup_(cleanup) {}

  FloorCount Run(const std::string& root, unsigned threads) {
    Push(new Folder{root, nullptr});
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) pool.emplace_back([this] { Work(); });
    for (std::thread& t : pool) t.join();
    return {entries_.load(), removed_.load()};
  }

 private:
  void Push(Folder* f) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stack_.push_back(f);
    }
    wake_.notify_one();
  }

  void Work() {
    for (;;) {
      Folder* f;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [this] { return !stack_.empty() || outstanding_ == 0; });
        if (stack_.empty()) return;
        f = stack_.back();
        stack_.pop_back();
      }
      List(f);
    }
  }

  void List(Folder* f) {
    const int fd = open(f->path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    size_t seen = 0;
    if (fd < 0) {
      f->keep = true;
    } else {
      alignas(8) char buffer[64 * 1024];
      long n;
      while ((n = syscall(SYS_getdents64, fd, buffer, sizeof buffer)) > 0) {
        for (long off = 0; off < n;) {
          const auto* d = reinterpret_cast<const Dirent64*>(buffer + off);
          off += d->d_reclen;
          const char* name = d->d_name;
          if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
          ++seen;
          struct stat st;
          if (fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
          if (S_ISDIR(st.st_mode)) {
            Folder* sub = new Folder{f->path + "/" + name, f};
            f->pending.fetch_add(1);
            Push(sub);
          } else if (cleanup_ && st.st_mtim.tv_sec < cutoff_ && unlinkat(fd, name, 0) == 0) {
            removed_.fetch_add(1, std::memory_order_relaxed);
          } else {
            f->keep = true;
          }
        }
      }
      close(fd);
    }
    entries_.fetch_add(seen, std::memory_order_relaxed);
    Finish(f);
  }

  // One part of `f` is done; the last one removes it when empty and tells its parent.
  void Finish(Folder* f) {
    while (f != nullptr && f->pending.fetch_sub(1) == 1) {
      Folder* parent = f->parent;
      if (parent != nullptr) {
        if (cleanup_ && !f->keep && rmdir(f->path.c_str()) == 0) {
          removed_.fetch_add(1, std::memory_order_relaxed);
        } else {
          parent->keep = true;
        }
      }
      delete f;
      if (parent == nullptr) {
        std::lock_guard<std::mutex> lock(mutex_);
        outstanding_ = 0;
        wake_.notify_all();
      }
      f = parent;
    }
  }

  const time_t cutoff_;
  const bool cleanup_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Folder*> stack_;
  int outstanding_ = 1;  // 0 once the root is finished
  std::atomic<size_t> entries_{0};
  std::atomic<size_t> removed_{0};
};

}  // namespace

FloorCount FloorWalk(const std::string& root, time_t cutoff, bool cleanup, unsigned threads) {
  return Walker(cutoff, cleanup).Run(root, threads);
}

}  // namespace qm::bench

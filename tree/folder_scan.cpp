// The folder search over workers. A worker searches depth first, as one thread would; when
// another worker waits for work, it hands over the not yet searched sub-folders of its
// shallowest open folder. Iterative throughout: tree depth never becomes stack depth.
#include "tree/folder_scan.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "base/worker_pool.h"
#include "platform/folder_chain.h"
#include "platform/handle_budget.h"
#include "tree/file_info.h"

namespace qm {
namespace {

// Thrown when a folder can't be opened for want of handles even with every other handle given
// up: the scan then fails as a whole, since a tree with folders silently left out would be
// cleaned as if it were complete.
struct OutOfHandles : std::runtime_error {
  OutOfHandles() : std::runtime_error("out of folder handles") {}
};

void Adopt(TFileInfo& node, FoundEntry&& e, uint32_t cutoff) {
  TFileInfo& child = node.AddChild(std::move(e.name), e.fileDate, e.attr, cutoff);
  child.Dev = e.dev;
  child.Ino = e.ino;
}

// Reads a whole folder before descending into it. Each node's list is allocated once at its
// exact size, so a tree of millions leaves no spare room or freed fragments behind: from the
// count the file system tells before the entries, else by gathering them in a scratch list
// that is reused from folder to folder.
bool ReadInto(TFileInfo& node, uint32_t cutoff, FileSystem& fs, FileSystem::Handle h,
              std::vector<FoundEntry>& scratch) {
  scratch.clear();
  bool counted = false;
  // The file system leaves out "." and "..".
  const bool ok = fs.ReadFolderSized(
      h,
      [&node, &counted](size_t count) {
        counted = true;
        if (count == 0) return;
        if (!node.Children) node.Children = std::make_unique<std::vector<TFileInfo>>();
        node.Children->reserve(node.Children->size() + count);
      },
      [&](FoundEntry&& e) {
        if (counted) {
          Adopt(node, std::move(e), cutoff);
        } else {
          scratch.push_back(std::move(e));
        }
      });
  if (scratch.empty()) return ok;
  if (!node.Children) node.Children = std::make_unique<std::vector<TFileInfo>>();
  node.Children->reserve(node.Children->size() + scratch.size());
  for (FoundEntry& e : scratch) Adopt(node, std::move(e), cutoff);
  return ok;
}

// One past the last child that may be searched (a folder that is no link): the end of what a
// walk over the children has to look at.
size_t SearchEnd(const TFileInfo& node) {
  for (size_t i = static_cast<size_t>(node.ChildCount()); i > 0; --i) {
    const int32_t attr = (*node.Children)[i - 1].Attr;
    if ((attr & kAttrFolder) && !(attr & kAttrReparse)) return i;
  }
  return 0;
}

// Children [from, to) of the last folder on `way` (the target folder first) still to search.
struct Task {
  std::vector<TFileInfo*> way;
  size_t from = 0;
  size_t to = 0;
};

class Scan {
 public:
  Scan(TFileInfo& root, const std::string& path, uint32_t cutoff, FileSystem& fs, unsigned workers)
      : root_(root), path_(path), cutoff_(cutoff), fs_(fs), pool_(workers) {
    const size_t share = std::max<size_t>(2, FolderHandleBudget() / pool_.Size());
    for (unsigned w = 0; w < pool_.Size(); ++w) {
      workers_.push_back(std::make_unique<Worker>(fs, share));
    }
    sharing_ = pool_.Size() > 1;
  }

  void Run() {
    Worker& first = *workers_[0];
    if (!first.chain.OpenRoot(path_)) {
      if (first.chain.ShortOfHandles()) throw OutOfHandles();
      return;
    }
    first.chain.NoteRootAncestors();
    root_.Dev = first.chain.TopDev();
    root_.Ino = first.chain.TopIno();
    first.way.assign(1, &root_);
    const FileSystem::Handle top = first.chain.Top();
    if (top < 0 && first.chain.ShortOfHandles()) throw OutOfHandles();
    ReadInto(root_, cutoff_, fs_, top, first.scratch);
    tasks_.push_back(Task{first.way, 0, SearchEnd(root_)});
    pool_.RunOnAll([this](unsigned w) {
      try {
        Work(*workers_[w]);
      } catch (...) {
        Abort();
        throw;
      }
    });
    if (left_.empty()) return;
    // Searches left for want of handles while the other workers held theirs: now with all
    // other handles closed, one after the other, as a single thread would have made them.
    sharing_ = false;
    for (size_t w = 1; w < workers_.size(); ++w) workers_[w]->Release();
    for (Task& task : left_) Search(first, task);
  }

 private:
  struct Worker {
    Worker(FileSystem& fs, size_t maxOpen) : chain(fs, maxOpen) {}
    void Release() {
      chain.Clear();
      way.clear();
    }
    FolderChain chain;
    std::vector<TFileInfo*> way;  // the folders on the chain, the target folder first
    std::vector<FoundEntry> scratch;
  };
  struct Frame {
    TFileInfo* node;
    size_t next;
    size_t end;
  };

  void Work(Worker& me) {
    Task task;
    while (Take(task)) Search(me, task);
  }

  // Brings the worker's chain to the last folder on `way`, each folder checked to be the one
  // searched before; false when it can't be reached.
  bool Reach(Worker& me, const std::vector<TFileInfo*>& way) {
    size_t common = 0;
    while (common < me.way.size() && common < way.size() && me.way[common] == way[common]) {
      ++common;
    }
    if (common == 0) {
      me.Release();
      if (!me.chain.OpenRoot(path_, root_.Dev, root_.Ino)) return false;
      me.chain.SetRootAncestors(workers_[0]->chain.RootAncestors());
      me.way.assign(1, &root_);
      common = 1;
    }
    me.chain.Truncate(common);
    me.way.resize(common);
    for (size_t i = common; i < way.size(); ++i) {
      if (!me.chain.Push(way[i]->Name, way[i]->Dev, way[i]->Ino)) return false;
      me.way.push_back(way[i]);
    }
    return true;
  }

  void Search(Worker& me, const Task& task) {
    if (!Reach(me, task.way)) {
      // Short of handles is worth another try while other workers hold some, and a failure
      // once none do; anything else leaves these folders unsearched, as a folder that can't be
      // entered.
      if (me.chain.ShortOfHandles()) {
        if (!sharing_) throw OutOfHandles();
        LeaveForLater(task);
      }
      return;
    }
    const size_t base = me.way.size();
    std::vector<Frame> frames{{me.way.back(), task.from, task.to}};
    while (!frames.empty()) {
      if (aborted_.load(std::memory_order_relaxed)) return;
      Frame& frame = frames.back();
      TFileInfo* const node = frame.node;
      if (frame.next >= frame.end) {
        frames.pop_back();
        if (!frames.empty()) {
          me.chain.Pop();
          me.way.pop_back();
        }
        continue;
      }
      TFileInfo& child = (*node->Children)[frame.next++];
      if (!(child.Attr & kAttrFolder)) continue;
      // A link stays an entry of its own; another device is a mount point; a folder already
      // on the way down or above the target is a bind-mount loop. None of them is searched, nor
      // is a mount point on the same device, which the chain refuses to enter.
      if (child.Attr & kAttrReparse) continue;
      if (child.Dev != node->Dev) continue;
      if (me.chain.Contains(child.Dev, child.Ino)) continue;
      if (!me.chain.Push(child.Name, child.Dev, child.Ino)) {
        if (me.chain.ShortOfHandles()) {
          if (!sharing_) throw OutOfHandles();
          --frame.next;
          HandBack(me, frames, base, &left_);
          me.Release();
          return;
        }
        continue;  // unreadable, replaced, a mount point
      }
      me.way.push_back(&child);
      ReadInto(child, cutoff_, fs_, me.chain.Top(), me.scratch);
      frames.push_back({&child, 0, SearchEnd(child)});
      if (sharing_ && hungry_.load(std::memory_order_relaxed) > 0) Share(me, frames, base);
    }
  }

  // Gives a waiting worker the unsearched sub-folders of the shallowest open folder that has
  // any, or the second half of the innermost one's.
  void Share(Worker& me, std::vector<Frame>& frames, size_t base) {
    for (size_t k = 0; k < frames.size(); ++k) {
      Frame& f = frames[k];
      const size_t left = f.end > f.next ? f.end - f.next : 0;
      if (left == 0 || (k + 1 == frames.size() && left < 2)) continue;
      const size_t from = k + 1 == frames.size() ? f.next + left / 2 : f.next;
      Task task{std::vector<TFileInfo*>(me.way.begin(),
                                        me.way.begin() + static_cast<std::ptrdiff_t>(base + k)),
                from, f.end};
      f.end = from;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        tasks_.push_back(std::move(task));
      }
      wake_.notify_one();
      return;
    }
  }

  // Puts everything the worker has still to search into `into`.
  void HandBack(Worker& me, std::vector<Frame>& frames, size_t base, std::vector<Task>* into) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t k = 0; k < frames.size(); ++k) {
      const Frame& f = frames[k];
      if (f.next >= f.end) continue;
      into->push_back(
          Task{std::vector<TFileInfo*>(me.way.begin(),
                                       me.way.begin() + static_cast<std::ptrdiff_t>(base + k)),
               f.next, f.end});
    }
  }

  void LeaveForLater(const Task& task) {
    std::lock_guard<std::mutex> lock(mutex_);
    left_.push_back(task);
  }

  // The next task; false once every worker waits and none is left.
  bool Take(Task& out) {
    std::unique_lock<std::mutex> lock(mutex_);
    ++idle_;
    hungry_.fetch_add(1, std::memory_order_relaxed);
    for (;;) {
      if (!tasks_.empty() && !finished_) {
        out = std::move(tasks_.front());
        tasks_.pop_front();
        --idle_;
        hungry_.fetch_sub(1, std::memory_order_relaxed);
        return true;
      }
      if (finished_) return false;
      if (idle_ == pool_.Size()) {
        finished_ = true;
        wake_.notify_all();
        return false;
      }
      wake_.wait(lock);
    }
  }

  void Abort() {
    aborted_.store(true);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      finished_ = true;
    }
    wake_.notify_all();
  }

  TFileInfo& root_;
  const std::string& path_;
  const uint32_t cutoff_;
  FileSystem& fs_;
  WorkerPool pool_;
  std::vector<std::unique_ptr<Worker>> workers_;
  bool sharing_ = false;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> tasks_;
  std::vector<Task> left_;
  unsigned idle_ = 0;
  bool finished_ = false;
  std::atomic<unsigned> hungry_{0};
  std::atomic<bool> aborted_{false};
};

}  // namespace

void ScanTree(TFileInfo& root, const std::string& path, uint32_t cutoff, FileSystem& fs,
              unsigned workers) {
  Scan(root, path, cutoff, fs, workers).Run();
}

}  // namespace qm

// A few worker threads for work that mostly waits on the system (folder reads, removals): the
// caller hands one job to every worker at once and waits until all have finished it. Platform
// neutral (std::thread), so every system's build gets the same workers. The threads are the
// process's own, started when first needed and kept for every later pool: none is ever joined
// or ended.
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <vector>

namespace qm {

struct CrewMember;

class WorkerPool {
 public:
  // `workers` counts the caller, which is worker 0; the others start on the first job.
  explicit WorkerPool(unsigned workers);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  unsigned Size() const { return size_; }
  // Runs job(w) on every worker w at once, the caller being worker 0, and returns when all have
  // returned. A job that throws: the first exception is thrown here once all have ended.
  void RunOnAll(const std::function<void(unsigned)>& job);

 private:
  friend void CrewLoop(CrewMember* me);
  void Hire();
  void Serve(unsigned worker);

  unsigned size_;
  std::vector<CrewMember*> members_;  // the threads lent to this pool, worker 1 on
  std::mutex mutex_;
  std::condition_variable start_;
  std::condition_variable done_;
  const std::function<void(unsigned)>* job_ = nullptr;
  unsigned long long round_ = 0;
  unsigned running_ = 0;
  bool quit_ = false;
  std::exception_ptr failure_;
};

}  // namespace qm

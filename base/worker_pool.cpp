// Fork-join worker threads; see the header.
#include "base/worker_pool.h"

#ifndef _WIN32
#include <signal.h>
#endif

namespace qm {

WorkerPool::WorkerPool(unsigned workers) : size_(workers < 1 ? 1 : workers) {}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  start_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void WorkerPool::RunOnAll(const std::function<void(unsigned)>& job) {
  if (size_ > 1 && threads_.empty()) {
#ifndef _WIN32
    // Signals stay with the thread that handles events, as before there were workers: the
    // workers start with every signal blocked, so none interrupts their calls.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
#endif
    try {
      threads_.reserve(size_ - 1);
      for (unsigned w = 1; w < size_; ++w) threads_.emplace_back([this, w] { Serve(w); });
    } catch (...) {
      size_ = static_cast<unsigned>(threads_.size()) + 1;  // as many as could start
    }
#ifndef _WIN32
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
#endif
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    job_ = &job;
    running_ = size_ - 1;
    failure_ = nullptr;
    ++round_;
  }
  start_.notify_all();
  std::exception_ptr mine;
  try {
    job(0);
  } catch (...) {
    mine = std::current_exception();
  }
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [this] { return running_ == 0; });
  job_ = nullptr;
  if (mine) std::rethrow_exception(mine);
  if (failure_) std::rethrow_exception(failure_);
}

void WorkerPool::Serve(unsigned worker) {
  unsigned long long seen = 0;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    start_.wait(lock, [&] { return quit_ || round_ != seen; });
    if (quit_) return;
    seen = round_;
    const std::function<void(unsigned)>* job = job_;
    lock.unlock();
    std::exception_ptr failure;
    try {
      (*job)(worker);
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    if (failure && !failure_) failure_ = failure;
    if (--running_ == 0) done_.notify_all();
  }
}

}  // namespace qm

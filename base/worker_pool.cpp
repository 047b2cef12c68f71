// Fork-join worker threads; see the header.
#include "base/worker_pool.h"

#ifndef _WIN32
#include <pthread.h>
#include <signal.h>
#endif

#include <memory>
#include <thread>

namespace qm {

// A thread of the process's crew: idle, or lent to one pool as one of its workers until the pool
// ends. Threads are never joined nor ended: Windows' threads library (winpthreads) now and then
// refuses a join as a deadlock or hangs when threads come and go during a run, and starting them
// once also saves the scan and each pass their start-up.
struct CrewMember {
  WorkerPool* pool = nullptr;  // the pool it serves; nullptr while idle
  unsigned worker = 0;
};

namespace {

struct Crew {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<CrewMember*> members;  // never freed: their threads outlive every pool
};

Crew* theCrew = nullptr;  // never freed: it outlives the threads that wait on it

#ifndef _WIN32
// A forked child has only the thread that forked: it takes a new crew, with none of the
// parent's threads and none of their waits on the crew's lock and condition, and starts threads
// of its own when a pool needs them. The lock is held across the fork so that no member is half
// changed in the child; the parent's crew stays allocated there (nothing may free in between).
void BeforeFork() {
  theCrew->mutex.lock();
}
void AfterForkInParent() {
  theCrew->mutex.unlock();
}
void AfterForkInChild() {
  for (CrewMember* m : theCrew->members) m->pool = nullptr;  // pools alive at the fork can end
  theCrew = new Crew;
}
#endif

bool MakeCrew() {
  theCrew = new Crew;
#ifndef _WIN32
  pthread_atfork(BeforeFork, AfterForkInParent, AfterForkInChild);
#endif
  return true;
}

Crew& TheCrew() {
  static const bool made = MakeCrew();
  static_cast<void>(made);
  return *theCrew;
}

}  // namespace

void CrewLoop(CrewMember* me) {
  Crew& crew = TheCrew();
  std::unique_lock<std::mutex> lock(crew.mutex);
  for (;;) {
    crew.changed.wait(lock, [me] { return me->pool != nullptr; });
    WorkerPool* pool = me->pool;
    const unsigned worker = me->worker;
    lock.unlock();
    pool->Serve(worker);  // until the pool ends
    lock.lock();
    me->pool = nullptr;  // from here on the pool is not touched
    crew.changed.notify_all();
  }
}

WorkerPool::WorkerPool(unsigned workers) : size_(workers < 1 ? 1 : workers) {}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  start_.notify_all();
  Crew& crew = TheCrew();
  std::unique_lock<std::mutex> lock(crew.mutex);
  crew.changed.wait(lock, [this] {
    for (const CrewMember* m : members_) {
      if (m->pool == this) return false;
    }
    return true;
  });
}

// Lends idle crew threads to this pool, starting new ones where too few are idle; the pool
// shrinks to what it got.
void WorkerPool::Hire() {
  Crew& crew = TheCrew();
  std::lock_guard<std::mutex> lock(crew.mutex);
  const auto lend = [this](CrewMember* m) {
    m->pool = this;
    m->worker = static_cast<unsigned>(members_.size()) + 1;
    members_.push_back(m);
  };
  try {
    members_.reserve(size_ - 1);
    for (CrewMember* m : crew.members) {
      if (members_.size() + 1 >= size_) break;
      if (m->pool == nullptr) lend(m);
    }
    crew.members.reserve(crew.members.size() + (size_ - 1 - members_.size()));
    while (members_.size() + 1 < size_) {
      auto m = std::make_unique<CrewMember>();
      // The new thread reads its member only once this lock is let go.
      std::thread(CrewLoop, m.get()).detach();
      crew.members.push_back(m.get());
      lend(m.release());
    }
  } catch (...) {
    // as many as could start
  }
  size_ = static_cast<unsigned>(members_.size()) + 1;
  crew.changed.notify_all();
}

void WorkerPool::RunOnAll(const std::function<void(unsigned)>& job) {
  if (size_ > 1 && members_.empty()) {
#ifndef _WIN32
    // Signals stay with the thread that handles events, as before there were workers: the
    // workers start with every signal blocked, so none interrupts their calls.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
#endif
    Hire();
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

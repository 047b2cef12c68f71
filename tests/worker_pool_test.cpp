// The worker pool: every job reaches every worker, a failure comes back to the caller, and pool
// after pool runs on the same few threads (none joined or ended in between, which Windows'
// threads library did not always survive).
#include "base/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace qm {
namespace {

TEST(WorkerPool, PoolAfterPoolRunsEveryWorkerOnTheSameThreads) {
  std::mutex mutex;
  std::set<std::thread::id> threads;
  for (int round = 0; round < 300; ++round) {
    WorkerPool pool(4);
    std::atomic<unsigned> seen{0};
    pool.RunOnAll([&](unsigned w) {
      seen |= 1u << w;
      std::lock_guard<std::mutex> lock(mutex);
      threads.insert(std::this_thread::get_id());
    });
    pool.RunOnAll([&](unsigned w) { seen |= 16u << w; });
    ASSERT_EQ(pool.Size(), 4u);
    ASSERT_EQ(seen.load(), 0xFFu) << "round " << round;
  }
  EXPECT_LE(threads.size(), 4u);  // the caller and three kept threads
}

TEST(WorkerPool, AWorkersFailureReachesTheCallerAfterAllHaveEnded) {
  WorkerPool pool(3);
  std::atomic<unsigned> ended{0};
  EXPECT_THROW(pool.RunOnAll([&](unsigned w) {
    ++ended;
    if (w == 2) throw std::runtime_error("worker 2");
  }),
               std::runtime_error);
  EXPECT_EQ(ended.load(), 3u);
  // The pool goes on serving after a failure.
  pool.RunOnAll([&](unsigned) { ++ended; });
  EXPECT_EQ(ended.load(), 6u);
}

#ifndef _WIN32
// A child forked after pools have run has none of the parent's threads: its own pools must
// start theirs rather than wait for threads that are not there.
TEST(WorkerPool, AForkedChildRunsPoolsOfItsOwn) {
  {
    WorkerPool pool(4);
    pool.RunOnAll([](unsigned) {});
  }
  const pid_t pid = fork();
  ASSERT_NE(pid, -1);
  if (pid == 0) {
    std::atomic<unsigned> seen{0};
    {
      WorkerPool pool(4);
      pool.RunOnAll([&](unsigned w) { seen |= 1u << w; });
    }
    _exit(seen.load() == 0xFu ? 0 : 1);
  }
  // A child that waits for threads it lacks (with every signal blocked) is ended after a while.
  int status = 0;
  pid_t ended = 0;
  for (int tenths = 0; ended == 0 && tenths < 300; ++tenths) {
    ended = waitpid(pid, &status, WNOHANG);
    if (ended == 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (ended == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    FAIL() << "the child's pool hung";
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}
#endif

}  // namespace
}  // namespace qm

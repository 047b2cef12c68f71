// The adaptive removal worker count, fed with made-up removal rates: where it settles for a
// file system that gives a given rate at each worker count, and when it decides at all.
#include "base/worker_ramp.h"

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <vector>

namespace qm {
namespace {

// Removals per second at each worker count (counts between two listed take the lower one's).
using Rates = std::map<unsigned, double>;

double RateAt(const Rates& rates, unsigned workers) {
  auto it = rates.upper_bound(workers);
  return std::prev(it)->second;
}

// A measurement that strays by chance: the first one at `workers` comes out `factor` times the
// rate of that count.
struct Chance {
  unsigned workers = 0;
  double factor = 1;
};

// Feeds the ramp `waves` waves of 3,000 removals at the rates given (each a whole measurement);
// returns the counts it used.
std::vector<unsigned> Feed(WorkerRamp& ramp, const Rates& rates, int waves, Chance chance = {}) {
  std::vector<unsigned> used;
  for (int k = 0; k < waves; ++k) {
    const unsigned n = ramp.Workers();
    used.push_back(n);
    double rate = RateAt(rates, n);
    if (n == chance.workers) {
      rate *= chance.factor;
      chance = {};
    }
    ramp.Record(3000, 3000 / rate);
  }
  return used;
}

TEST(WorkerRamp, SettlesWhereMoreWorkersStopPaying) {
  struct Case {
    const char* what;
    unsigned most;
    Rates rates;
    unsigned want;
    Chance chance = {};
  };
  const Case cases[] = {
      // One request at a time: a second worker only queues (and each call waits longer).
      {"serial share", 16, {{1, 400}, {2, 380}, {4, 300}}, 1},
      {"serial share, flat", 16, {{1, 400}}, 1},
      {"a second worker adds under 10%", 16, {{1, 400}, {2, 430}}, 1},
      // A disk whose removals wait: every doubling pays up to the ceiling.
      {"disk", 16, {{1, 9000}, {2, 15000}, {4, 22000}, {8, 30000}, {16, 39000}}, 16},
      {"ceiling not a power of two", 6, {{1, 1000}, {2, 2000}, {4, 4000}, {6, 6000}}, 6},
      {"peak at 4", 64, {{1, 1000}, {2, 1800}, {4, 3000}, {8, 3100}, {16, 2500}}, 4},
      {"drops past 2", 64, {{1, 1000}, {2, 1500}, {4, 900}}, 2},
      {"one allowed", 1, {{1, 100}, {2, 1000}}, 1},
      // Measurements stray: workers that look 10-25% faster once have not earned their place.
      {"serial share, 2 ahead once by chance", 16, {{1, 400}, {2, 390}, {4, 300}}, 1, {2, 1.15}},
      {"2 pays, 4 ahead once by chance", 16, {{1, 400}, {2, 560}, {4, 540}}, 2, {4, 1.15}},
      {"2 ahead by 15%, every time", 16, {{1, 400}, {2, 460}, {4, 470}}, 2},
      {"disk, 16 ahead once by chance",
       16,
       {{1, 9000}, {2, 15000}, {4, 22000}, {8, 30000}, {16, 31000}},
       8,
       {16, 1.15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WorkerRamp ramp(c.most);
    EXPECT_EQ(ramp.Workers(), 1u);  // starts small
    const std::vector<unsigned> used = Feed(ramp, c.rates, WorkerRamp::kRecheck / 2, c.chance);
    EXPECT_EQ(ramp.Workers(), c.want);
    for (unsigned n : used) EXPECT_LE(n, c.most);
  }
}

TEST(WorkerRamp, ClearGainsClimbWithoutALookAgain) {
  WorkerRamp ramp(16);
  const std::vector<unsigned> used =
      Feed(ramp, {{1, 9000}, {2, 15000}, {4, 22000}, {8, 30000}, {16, 39000}}, 6);
  EXPECT_EQ(used, (std::vector<unsigned>{1, 2, 4, 8, 16, 16}));
}

// Each test of a settled count spends a measurement at a worse one: a count that keeps winning
// is tested ever less often, and still now and then.
TEST(WorkerRamp, TestsACountThatHoldsEverLessOften) {
  WorkerRamp ramp(16);
  const std::vector<unsigned> used = Feed(ramp, {{1, 400}, {2, 380}}, 20 * WorkerRamp::kRecheck);
  std::vector<size_t> tests;
  for (size_t k = 2; k < used.size(); ++k) {
    if (used[k] != 1) tests.push_back(k);
  }
  ASSERT_GE(tests.size(), 3u);
  for (size_t t = 2; t < tests.size(); ++t) {
    EXPECT_GE(tests[t] - tests[t - 1], 2 * (tests[t - 1] - tests[t - 2]) - 2) << t;
  }
}

TEST(WorkerRamp, DecidesOnlyOnWholeMeasurements) {
  // Fast removals: many waves before a measurement has its time.
  WorkerRamp fast(8);
  for (int k = 0; k < 9; ++k) fast.Record(WorkerRamp::kItems, WorkerRamp::kSeconds / 9.5);
  EXPECT_EQ(fast.Workers(), 1u);
  fast.Record(WorkerRamp::kItems, WorkerRamp::kSeconds / 9.5);
  EXPECT_EQ(fast.Workers(), 2u);
  // Slow removals: a few of them are no measurement yet, however long they took.
  WorkerRamp slow(8);
  for (size_t k = 1; k < WorkerRamp::kItems; ++k) slow.Record(1, 10.0);
  EXPECT_EQ(slow.Workers(), 1u);
  slow.Record(1, 10.0);
  EXPECT_EQ(slow.Workers(), 2u);
  // Waves that took no time (every entry already gone) decide nothing by themselves.
  WorkerRamp instant(8);
  for (int k = 0; k < 100; ++k) instant.Record(WorkerRamp::kItems, 0);
  EXPECT_EQ(instant.Workers(), 1u);
}

TEST(WorkerRamp, TriesMoreAgainWhenTheServerChanges) {
  WorkerRamp ramp(16);
  Feed(ramp, {{1, 400}}, 8);
  ASSERT_EQ(ramp.Workers(), 1u);
  // The server now serves calls side by side: after a while at one the ramp climbs again.
  Feed(ramp, {{1, 400}, {2, 800}, {4, 1600}, {8, 1700}}, 2 * WorkerRamp::kRecheck);
  EXPECT_EQ(ramp.Workers(), 4u);
  // And workers that stop paying are given up at the next check.
  Feed(ramp, {{1, 400}}, 2 * WorkerRamp::kRecheck);
  EXPECT_EQ(ramp.Workers(), 1u);
}

}  // namespace
}  // namespace qm

// Finds how many removal workers a file system rewards, from the removals per second it gives:
// start with one, double while that still speeds the work up, fall back to the last count that
// did once it stops doing so; now and then try half and double the settled count again, less often
// each time the count holds. A gain small enough to be chance is measured twice before it is
// taken. A share that serves one call at a time ends at one, a disk whose every removal waits
// ends at many. It decides on counts and times alone, so it is tested with made-up rates.
#pragma once

#include <cstddef>

namespace qm {

class WorkerRamp {
 public:
  // Never more than `most` workers (at least one).
  explicit WorkerRamp(unsigned most);

  // The workers to use for the next removals.
  unsigned Workers() const { return workers_; }
  // `items` removals were tried in `seconds` by Workers() workers.
  void Record(size_t items, double seconds);

  // A measurement ends once it holds this many removals and this much time: enough to see past
  // one slow call.
  static constexpr size_t kItems = 256;
  static constexpr double kSeconds = 0.05;
  // More workers must give this much more per second to count as faster.
  static constexpr double kGain = 1.10;
  // A gain below this can be chance (one measurement on a share strays by 15% and more): it
  // counts only when the next measurement at the same count shows it too.
  static constexpr double kSure = 1.25;
  // Measurements at a settled count before its neighbours are tried again (the tree or the
  // server's load may have changed); twice as many (up to 16 times this) after each test the
  // count survives, since every test spends a measurement at a worse count.
  static constexpr int kRecheck = 32;

 private:
  void Decide(double rate);
  void StepUp();  // more workers, or settled at the ceiling
  // Takes the count in use and `rate` as the base and halves the count; false at one.
  bool StepDownFrom(double rate);
  void Settle();

  unsigned most_;
  unsigned workers_ = 1;
  unsigned base_ = 0;  // the count compared against; 0 before the first measurement
  double baseRate_ = 0;
  bool down_ = false;  // the count in use is a step down from base_
  double seen_ = 0;    // the count in use seemed faster than base_ once, by less than kSure
  bool settled_ = false;
  unsigned settledAt_ = 0;
  int recheckAfter_ = kRecheck;
  int sinceSettled_ = 0;
  size_t items_ = 0;
  double seconds_ = 0;
};

}  // namespace qm

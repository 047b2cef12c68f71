// Worker count from measured removal rates; see the header.
#include "base/worker_ramp.h"

#include <algorithm>

namespace qm {

WorkerRamp::WorkerRamp(unsigned most) : most_(most < 1 ? 1 : most) {}

void WorkerRamp::Record(size_t items, double seconds) {
  if (most_ == 1) return;
  items_ += items;
  seconds_ += seconds > 0 ? seconds : 0;
  if (items_ < kItems || seconds_ < kSeconds) return;
  const double rate = static_cast<double>(items_) / seconds_;
  items_ = 0;
  seconds_ = 0;
  Decide(rate);
}

void WorkerRamp::Decide(double rate) {
  if (settled_) {
    // Now and then the settled count is put to the test again (the tree or the server's load
    // may have changed): fewer first, then more.
    if (++sinceSettled_ < recheckAfter_) return;
    settled_ = false;
    if (!StepDownFrom(rate)) StepUp();
    return;
  }
  if (base_ == 0) {  // the first measurement
    base_ = workers_;
    baseRate_ = rate;
    StepUp();
    return;
  }
  if (down_) {
    down_ = false;
    if (rate * kGain >= baseRate_) {
      // The fewer do about as well: keep going down while that holds.
      if (!StepDownFrom(rate)) Settle();
    } else {
      workers_ = base_;  // the more did better; see whether still more do better yet
      StepUp();
    }
    return;
  }
  if (rate > baseRate_ * kGain) {
    if (seen_ == 0 && rate < baseRate_ * kSure) {
      seen_ = rate;  // look again before taking it
      return;
    }
    base_ = workers_;
    baseRate_ = seen_ == 0 ? rate : (seen_ + rate) / 2;
    seen_ = 0;
    StepUp();
  } else {
    // No faster than with fewer (or slower): those fewer do as well with less waiting.
    seen_ = 0;
    workers_ = base_;
    Settle();
  }
}

bool WorkerRamp::StepDownFrom(double rate) {
  base_ = workers_;
  baseRate_ = rate;
  if (workers_ == 1) return false;
  down_ = true;
  workers_ /= 2;
  return true;
}

void WorkerRamp::StepUp() {
  if (workers_ == most_) {
    Settle();
    return;
  }
  workers_ = workers_ * 2 > most_ ? most_ : workers_ * 2;
}

void WorkerRamp::Settle() {
  // Never so seldom that a long run would miss the server's load changing for good.
  recheckAfter_ = workers_ != settledAt_ ? kRecheck : std::min(recheckAfter_ * 2, 16 * kRecheck);
  settledAt_ = workers_;
  settled_ = true;
  sinceSettled_ = 0;
}

}  // namespace qm

// Clocks for tests: one stands still until the test moves it, one fails on cue.
#pragma once

#include <cstdint>
#include <stdexcept>

#include "base/calendar.h"
#include "platform/clock.h"

namespace qm::test {

class FakeClock : public Clock {
 public:
  explicit FakeClock(CivilTime t) : now_(ToDateTime(t)) {}
  TDateTime Now() override { return now_; }
  void Advance(int64_t ms) { now_ += ms; }

 private:
  TDateTime now_;
};

// A clock that fails once when armed, in the middle of whatever handler asks it.
class FailingClock : public FakeClock {
 public:
  using FakeClock::FakeClock;
  bool armed = false;
  TDateTime Now() override {
    if (armed) {
      armed = false;
      throw std::runtime_error("clock failed");
    }
    return FakeClock::Now();
  }
};

}  // namespace qm::test

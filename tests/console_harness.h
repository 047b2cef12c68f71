// A console session in the test's own process: its input scripted, its output and error streams
// captured, its clock virtual (so the countdown passes without waiting), and its close and
// toggle requests counted as the signal handlers would.
#pragma once

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/calendar.h"
#include "frontends/console/console_session.h"
#include "tests/fake_clock.h"

namespace qm::test {

// Where a session's clock starts.
inline const CivilTime kConsoleNow{2026, 12, 11, 10, 0, 0, 0};

// Standard input as a script: each step's text comes at the session's next wait once its
// condition holds, and the input ends after the last step. A wait with nothing to give lets
// its whole time pass at once.
class ScriptedInput : public ConsoleInput {
 public:
  void Then(std::string text, std::function<bool()> when = {}) {
    steps_.push_back({std::move(text), std::move(when)});
  }
  // Runs at every wait.
  std::function<void()> onWait;

  int64_t SteadyMs() override { return now_; }
  Got Wait(bool watch, int timeoutMs, std::string& into) override {
    if (onWait) onWait();
    if (++waits_ > 1000000) {
      ADD_FAILURE() << "the session waits for ever";
      steps_.clear();
    }
    if (watch) {
      if (steps_.empty()) return Got::kEnded;
      if (!steps_.front().when || steps_.front().when()) {
        into += steps_.front().text;
        steps_.pop_front();
        return Got::kData;
      }
    }
    now_ += std::max(timeoutMs, 1);
    return Got::kNothing;
  }

 private:
  struct Step {
    std::string text;
    std::function<bool()> when;
  };
  std::deque<Step> steps_;
  int64_t now_ = 1000;
  long waits_ = 0;
};

// An output stream whose bytes the test reads back: in memory on POSIX, a temporary file (binary,
// so nothing is translated) on Windows, which has no memory streams.
class Captured {
 public:
#ifdef _WIN32
  Captured() : file_(std::tmpfile()) {}
  ~Captured() {
    std::fclose(file_);
  }
  std::string Text() {
    std::fflush(file_);
    std::string text;
    std::rewind(file_);
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file_)) > 0;) text.append(buffer, n);
    std::fseek(file_, 0, SEEK_END);
    return text;
  }
#else
  Captured() : file_(open_memstream(&buf_, &size_)) {}
  ~Captured() {
    std::fclose(file_);
    std::free(buf_);
  }
  std::string Text() {
    std::fflush(file_);
    return std::string(buf_, size_);
  }
#endif
  Captured(const Captured&) = delete;
  Captured& operator=(const Captured&) = delete;
  FILE* File() {
    return file_;
  }

 private:
#ifndef _WIN32
  char* buf_ = nullptr;
  size_t size_ = 0;
#endif
  FILE* file_;
};

// One console run: its input, output, error stream, clock and request counters.
struct Console {
  FakeClock clock{kConsoleNow};
  ScriptedInput input;
  Captured out;
  Captured err;
  volatile sig_atomic_t closes = 0;
  volatile sig_atomic_t toggles = 0;
  std::unique_ptr<ConsoleSession> session;

  int Run(const std::vector<std::string>& params, FileSystem& fs, Clock* otherClock = nullptr) {
    session = std::make_unique<ConsoleSession>(
        params, fs, otherClock != nullptr ? *otherClock : clock, input, out.File(), err.File(),
        ConsoleRequests{&closes, &toggles});
    return session->Run();
  }
  TForm1& Form() { return session->Form(); }
  // True once the armed run has come and gone.
  std::function<bool()> Idle() {
    return [this] { return !Form().Timer1.Enabled(); };
  }
};

}  // namespace qm::test

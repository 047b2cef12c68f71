// The one rule for a failing handler, for every front end (console, Qt, Win32) and every way in
// (menu, timer, close, control message, signals, start-up): nothing a handler throws escapes
// into the loop; a throw beside a run, or with none, is shown and the window goes on; a run
// that a throw left marked busy ends the window rather than making every later close wait.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "ui/form1.h"

namespace qm {

class HandlerCalls {
 public:
  // `onFailure` shows what a handler threw, where the window goes on after it.
  HandlerCalls(TForm1& form, std::function<void(const std::string&)> onFailure)
      : form_(form), onFailure_(std::move(onFailure)) {}

  // Runs one handler; false when it threw. Calls nest (a run lets the window handle events);
  // once the outermost returns, no work can be in progress, so a busy form means a handler
  // threw out of its run.
  bool Call(const std::function<void()>& handler) noexcept;

 private:
  TForm1& form_;
  std::function<void(const std::string&)> onFailure_;
  int depth_ = 0;
};

}  // namespace qm

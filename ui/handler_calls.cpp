// Handler calls from a window's event loop.
#include "ui/handler_calls.h"

#include <exception>

namespace qm {

bool HandlerCalls::Call(const std::function<void()>& handler) noexcept {
  bool failed = false;
  std::string what;
  ++depth_;
  try {
    handler();
  } catch (const std::exception& e) {
    failed = true;
    try {
      what = e.what();
    } catch (...) {
    }
  } catch (...) {
    failed = true;
    what = "unknown failure";
  }
  --depth_;
  try {
    if (depth_ == 0 && form_.Busy()) {
      // The work was left half done; nobody waits for a box that would explain it.
      form_.CloseAfterFailure();
    } else if (failed) {
      onFailure_(what);
    }
  } catch (...) {
    // Nothing left to report to.
  }
  return !failed;
}

}  // namespace qm

// Helpers of the X11 tests: child processes with a chosen environment, an Xvfb server of the
// test's own and a window manager (openbox) on it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace qm::qt::test {

// The environment without the variables that choose a display, plus `set`.
std::vector<std::string> ChildEnv(const std::map<std::string, std::string>& set);
// Starts args[0] (a path) with `env`; -1 on failure.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env);
// The exit status, or -1 when the process did not end in time (it is then killed), or
// 128 + the signal that ended it.
int WaitExit(pid_t pid, std::chrono::milliseconds timeout);

// An Xvfb server on a display number it picks itself, ready once it has told the number. At
// another `dpi` than 96 the screen is as much larger and its resources say Xft.dpi, which is
// where Qt and the window manager's fonts take the DPI from. Unless `resetsWhenIdle`, it does
// not reset when its last client leaves (a reset refuses the connections made meanwhile, so a
// test's next connection could fail, and drops the resources set at start).
class XServer {
 public:
  explicit XServer(int dpi = 96, bool resetsWhenIdle = false);
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  // ":N", or empty when the server did not start.
  const std::string& Name() const { return name_; }
  // Ends the server at once, as a crash would.
  void Kill();

 private:
  pid_t pid_ = -1;
  std::string name_;
};

// openbox on `display`, with its own default configuration, ready once it has announced itself
// on the root window (_NET_SUPPORTING_WM_CHECK).
class WindowManager {
 public:
  explicit WindowManager(const std::string& display);
  ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;
  bool Running() const { return running_; }

 private:
  pid_t pid_ = -1;
  bool running_ = false;
  std::string config_;
};

}  // namespace qm::qt::test

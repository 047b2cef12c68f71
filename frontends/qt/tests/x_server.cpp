// Child processes and the Xvfb server of the X11 tests.
#include "frontends/qt/tests/x_server.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

// Last: Xlib's macros clash with standard names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

// `environ` is this process's own environment, which ChildEnv copies from.
extern char** environ;

namespace qm::qt::test {

using namespace std::chrono_literals;

// Builds the "KEY=value" list for a child from every variable of this process except DISPLAY,
// WAYLAND_DISPLAY, QT_QPA_PLATFORM and the keys of `set`, then appends `set`. So each key appears
// once: with set {DISPLAY: ":5"} and a parent DISPLAY=:0, only DISPLAY=:5 is kept.
std::vector<std::string> ChildEnv(const std::map<std::string, std::string>& set) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string kv = *e;
    // An entry without '=' gives npos here, so the whole entry is taken as its key.
    const std::string key = kv.substr(0, kv.find('='));
    if (key == "DISPLAY" || key == "WAYLAND_DISPLAY" || key == "QT_QPA_PLATFORM" ||
        set.count(key)) {
      continue;
    }
    env.push_back(kv);
  }
  for (const auto& [k, v] : set) env.push_back(k + "=" + v);
  return env;
}

// argv and envp point into the strings of `args` and `env`, which must outlive the call, and both
// end in the null pointer posix_spawn needs. argv[0] doubles as the path and is not looked up in
// PATH.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = -1;
  // posix_spawn returns an error number instead of setting errno; any non-zero result is reported
  // as -1.
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  return pid;
}

// Polls every 10 ms, not a blocking wait, so the timeout can be kept. A child still running at the
// deadline is killed and then reaped, so no zombie is left. A signal death maps to 128 + the
// signal: SIGTERM (15) gives 143.
int WaitExit(pid_t pid, std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(10ms);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

namespace {

// What xrdb -merge would leave on the root window for "Xft.dpi: <dpi>".
void SetXftDpi(const std::string& name, int dpi) {
  // Its own short-lived connection; if the display cannot be opened, the DPI resource is simply
  // not set.
  Display* d = XOpenDisplay(name.c_str());
  if (d == nullptr) return;
  const std::string resources = "Xft.dpi:\t" + std::to_string(dpi) + "\n";
  // PropModeReplace replaces the whole RESOURCE_MANAGER string, so Xft.dpi is its only entry.
  // Format 8 makes the length a byte count.
  XChangeProperty(d, DefaultRootWindow(d), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(resources.c_str()),
                  static_cast<int>(resources.size()));
  // Waits until the server has applied the property before the connection closes.
  XSync(d, False);
  XCloseDisplay(d);
}

// True once the root window holds exactly one WINDOW value under _NET_SUPPORTING_WM_CHECK. Only
// one item is requested.
bool HasWindowManager(Display* d) {
  const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const bool found = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW,
                                        &type, &format, &count, &after, &data) == Success &&
                     count == 1;
  // `data` is freed whenever Xlib set it, whether or not the property matched.
  if (data != nullptr) XFree(data);
  return found;
}

}  // namespace

// Xvfb writes the display number it chose, then a newline, to the pipe named by -displayfd, and
// the loop below reads it byte by byte. The screen is 1024x768 scaled by dpi/96, so 144 dpi gives
// 1536x1152x24. On any failure name_ stays empty.
XServer::XServer(int dpi, bool resetsWhenIdle) {
  int fds[2];
  if (pipe(fds) != 0) return;
  const std::string screen =
      std::to_string(1024 * dpi / 96) + "x" + std::to_string(768 * dpi / 96) + "x24";
  std::vector<std::string> args = {
      "/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen",   "0",
      screen,          "-dpi",       std::to_string(dpi),    "-nolisten", "tcp"};
  if (!resetsWhenIdle) args.push_back("-noreset");
  pid_ = Spawn(args, ChildEnv({}));
  // The parent's write end is closed so that, once Xvfb ends, the read sees end of file and does
  // not wait.
  close(fds[1]);
  pollfd p = {fds[0], POLLIN, 0};
  std::string number;
  char c;
  while (pid_ > 0 && poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  // End of file, a 10-second silence or a failed spawn leaves `number` empty and name_ empty.
  if (!number.empty()) name_ = ":" + number;
  if (!name_.empty() && dpi != 96) SetXftDpi(name_, dpi);
}

// SIGTERM first; WaitExit kills the server if it has not ended after 5 s.
XServer::~XServer() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  WaitExit(pid_, 5s);
}

void XServer::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  WaitExit(pid_, 5s);
  // The child is reaped, so clearing pid_ keeps the destructor from signalling a pid that may have
  // been reused.
  pid_ = -1;
}

// A fresh temporary directory serves as both the XDG config and cache home, so openbox reads no
// user files. Afterwards the root window is polled every 20 ms for up to 10 s.
WindowManager::WindowManager(const std::string& display) {
  // Its default configuration, not whatever the user running the tests has.
  char dir[] = "/tmp/quillmoor-openbox-XXXXXX";
  // mkdtemp fills in the XXXXXX of `dir` in place. On failure openbox is not started and Running()
  // stays false.
  if (mkdtemp(dir) == nullptr) return;
  config_ = dir;
  pid_ = Spawn(
      {"/usr/bin/openbox", "--sm-disable", "--config-file", "/etc/xdg/openbox/rc.xml"},
      ChildEnv({{"DISPLAY", display}, {"XDG_CONFIG_HOME", config_}, {"XDG_CACHE_HOME", config_}}));
  if (pid_ <= 0) return;
  Display* d = XOpenDisplay(display.c_str());
  if (d == nullptr) return;
  const auto until = std::chrono::steady_clock::now() + 10s;
  // running_ is assigned inside the condition, so after the loop it holds the last check's result,
  // whether the loop ended by success or by timeout.
  while (!(running_ = HasWindowManager(d)) && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(20ms);
  }
  XCloseDisplay(d);
}

WindowManager::~WindowManager() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    WaitExit(pid_, 5s);
  }
  std::error_code ignored;
  // The error_code overload keeps remove_all from throwing inside a destructor.
  if (!config_.empty()) std::filesystem::remove_all(config_, ignored);
}

}  // namespace qm::qt::test

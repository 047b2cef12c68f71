// The hand-over to the window program, found next to this program's own file.
#include <limits.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "frontends/console/window_handover.h"

namespace qm {
namespace {

bool Set(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0';
}

// This program's own folder, links resolved, so that a link to it in another folder still finds
// the window program; empty when it cannot be told.
std::string OwnFolder() {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  const std::string self(path, static_cast<size_t>(n));
  const size_t slash = self.rfind('/');
  return slash == std::string::npos ? std::string() : self.substr(0, slash);
}

}  // namespace

bool ConsoleForced() {
  const char* v = std::getenv("QUILLMOOR_CONSOLE");
  return v != nullptr && *v != '\0' && *v != '0';
}

void HandOverToWindow(char** argv) {
  if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY") && !Set("QT_QPA_PLATFORM")) return;
  const std::string folder = OwnFolder();
  if (folder.empty()) return;
  for (const char* relative :
       {"/quillmoor-window", "/../" QUILLMOOR_WINDOW_DIR "/quillmoor-window"}) {
    const std::string window = folder + relative;
    // Not there (the console package alone) or not runnable: the console it is.
    if (access(window.c_str(), X_OK) == 0) execv(window.c_str(), argv);
  }
}

}  // namespace qm

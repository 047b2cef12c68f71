// quillmoor-ctl show|close|<number>: sends the control message to the running Quillmoor window
// ("show" toggles its visibility, "close" closes it, a number is sent as the WParam as it is).
// Exit status: 0 sent, 1 no such window, 2 usage, 3 no display (or no X library).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frontends/qt/ctl/x11_control.h"
#include "ui/control_message.h"

namespace {

bool ParseWParam(const char* arg, long& out) {
  if (std::strcmp(arg, "show") == 0) {
    out = static_cast<long>(qm::kControlToggle);
    return true;
  }
  if (std::strcmp(arg, "close") == 0) {
    out = static_cast<long>(qm::kControlClose);
    return true;
  }
  char* end = nullptr;
  errno = 0;
  out = std::strtol(arg, &end, 0);
  return *arg != '\0' && *end == '\0' && errno == 0;
}

}  // namespace

int main(int argc, char** argv) {
  long wParam = 0;
  if (argc != 2 || !ParseWParam(argv[1], wParam)) {
    std::fprintf(stderr, "usage: quillmoor-ctl show|close|<number>\n");
    return 2;
  }
  if (!qm::x11::XlibLoaded()) {
    // The console package alone has no window to talk to, nor the X library to do it with.
    std::fprintf(stderr,
                 "quillmoor-ctl: the X11 library (libX11.so.6) is not installed; the window and "
                 "what it needs come with the quillmoor-gui package\n");
    return 3;
  }
  Display* display = qm::x11::OpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "quillmoor-ctl: cannot open the display\n");
    return 3;
  }
  const Window window = qm::x11::FindMainWindow(display);
  int status = 0;
  if (window == 0) {
    std::fprintf(stderr, "quillmoor-ctl: no Quillmoor window found\n");
    status = 1;
  } else if (!qm::x11::SendControlMessage(display, window, qm::kControlMessage, wParam, 0)) {
    std::fprintf(stderr, "quillmoor-ctl: the message could not be sent\n");
    status = 1;
  }
  qm::x11::CloseDisplay(display);
  return status;
}

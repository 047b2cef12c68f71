// quillmoor-ctl show|close|<number>: posts the control message to the running Quillmoor window,
// found by its class TForm1 and caption "Quillmoor" ("show" toggles its visibility, "close"
// closes it, a number is sent as the WParam as it is). Exit status: 0 sent, 1 no such window,
// 2 usage.
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frontends/win32/window_ids.h"
#include "ui/control_message.h"

namespace {

bool ParseWParam(const char* arg, unsigned long long& out) {
  if (std::strcmp(arg, "show") == 0) {
    out = qm::kControlToggle;
    return true;
  }
  if (std::strcmp(arg, "close") == 0) {
    out = qm::kControlClose;
    return true;
  }
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(arg, &end, 0);
  out = static_cast<unsigned long long>(value);
  return *arg != '\0' && *end == '\0' && errno == 0;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned long long wParam = 0;
  if (argc != 2 || !ParseWParam(argv[1], wParam)) {
    std::fprintf(stderr, "usage: quillmoor-ctl show|close|<number>\n");
    return 2;
  }
  HWND window = FindWindowW(qm::win32::kMainClassW, qm::win32::kMainCaptionW);
  if (window == nullptr) {
    std::fprintf(stderr, "quillmoor-ctl: no Quillmoor window found\n");
    return 1;
  }
  // Posted, not sent: a window in the middle of a search handles it at its next event point,
  // and this command never waits for that.
  if (!PostMessageW(window, qm::kControlMessage, static_cast<WPARAM>(wParam), 0)) {
    std::fprintf(stderr, "quillmoor-ctl: the message could not be sent\n");
    return 1;
  }
  return 0;
}

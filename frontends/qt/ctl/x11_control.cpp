// The X11 window search and the control message sender.
#include "frontends/qt/ctl/x11_control.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <vector>

#include "frontends/qt/x11_control_atom.h"
#include "ui/design.h"

namespace qm::x11 {
namespace {

// The Xlib calls used here, by the names Xlib gives them.
struct Xlib {
  decltype(&::XOpenDisplay) OpenDisplay = nullptr;
  decltype(&::XCloseDisplay) CloseDisplay = nullptr;
  decltype(&::XFree) Free = nullptr;
  decltype(&::XGetClassHint) GetClassHint = nullptr;
  decltype(&::XGetWindowProperty) GetWindowProperty = nullptr;
  decltype(&::XFetchName) FetchName = nullptr;
  decltype(&::XInternAtom) InternAtom = nullptr;
  decltype(&::XQueryTree) QueryTree = nullptr;
  decltype(&::XSendEvent) SendEvent = nullptr;
  decltype(&::XSetErrorHandler) SetErrorHandler = nullptr;
  decltype(&::XSync) Sync = nullptr;
};

template <typename F>
bool Bind(void* lib, const char* name, F& out) {
  out = reinterpret_cast<F>(dlsym(lib, name));
  return out != nullptr;
}

// Loaded once and kept: a null pointer when libX11 is not installed.
const Xlib* Load() {
  static const Xlib* const loaded = []() -> const Xlib* {
    void* lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) return nullptr;
    static Xlib x;
    const bool all =
        Bind(lib, "XOpenDisplay", x.OpenDisplay) && Bind(lib, "XCloseDisplay", x.CloseDisplay) &&
        Bind(lib, "XFree", x.Free) && Bind(lib, "XGetClassHint", x.GetClassHint) &&
        Bind(lib, "XGetWindowProperty", x.GetWindowProperty) &&
        Bind(lib, "XFetchName", x.FetchName) && Bind(lib, "XInternAtom", x.InternAtom) &&
        Bind(lib, "XQueryTree", x.QueryTree) && Bind(lib, "XSendEvent", x.SendEvent) &&
        Bind(lib, "XSetErrorHandler", x.SetErrorHandler) && Bind(lib, "XSync", x.Sync);
    return all ? &x : nullptr;
  }();
  return loaded;
}

const Xlib& X() {
  return *Load();
}

// A window can vanish between finding and asking it; Xlib's default handler would then end
// the process.
int IgnoreErrors(Display*, XErrorEvent*) {
  return 0;
}

std::string ClassHint(Display* display, Window window, bool instance) {
  XClassHint hint = {};
  if (X().GetClassHint(display, window, &hint) == 0) return {};
  std::string out =
      instance ? (hint.res_name ? hint.res_name : "") : (hint.res_class ? hint.res_class : "");
  if (hint.res_name) X().Free(hint.res_name);
  if (hint.res_class) X().Free(hint.res_class);
  return out;
}

}  // namespace

bool XlibLoaded() {
  return Load() != nullptr;
}

Display* OpenDisplay(const char* name) {
  return X().OpenDisplay(name);
}

void CloseDisplay(Display* display) {
  X().CloseDisplay(display);
}

std::string WindowTitle(Display* display, Window window) {
  const Atom netName = X().InternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = X().InternAtom(display, "UTF8_STRING", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (X().GetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count,
                            &after, &data) == Success &&
      data != nullptr) {
    std::string title(reinterpret_cast<const char*>(data), count);
    X().Free(data);
    if (type == utf8) return title;
  }
  char* name = nullptr;
  if (X().FetchName(display, window, &name) == 0 || name == nullptr) return {};
  std::string title = name;
  X().Free(name);
  return title;
}

std::string WindowClass(Display* display, Window window) {
  return ClassHint(display, window, false);
}

std::string WindowInstance(Display* display, Window window) {
  return ClassHint(display, window, true);
}

Window FindMainWindow(Display* display) {
  // An explicit stack: the tree is shallow, but nothing here should depend on that.
  std::vector<Window> pending = {DefaultRootWindow(display)};
  const auto previous = X().SetErrorHandler(IgnoreErrors);
  Window found = 0;
  while (!pending.empty()) {
    const Window w = pending.back();
    pending.pop_back();
    if (WindowClass(display, w) == design::kMainClass &&
        WindowTitle(display, w) == design::kMainCaption) {
      found = w;
      break;
    }
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int n = 0;
    if (X().QueryTree(display, w, &root, &parent, &children, &n) == 0) continue;
    // Children come bottom to top; the topmost is looked at first.
    for (unsigned int i = 0; i < n; ++i) pending.push_back(children[i]);
    if (children != nullptr) X().Free(children);
  }
  X().Sync(display, False);
  X().SetErrorHandler(previous);
  return found;
}

bool SendControlMessage(Display* display, Window window, long msg, long wParam, long lParam) {
  XEvent ev = {};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = window;
  ev.xclient.message_type = X().InternAtom(display, qt::kControlAtomName, False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = msg;
  ev.xclient.data.l[1] = wParam;
  ev.xclient.data.l[2] = lParam;
  // No event mask: the event goes to the client that made the window, mapped or not.
  if (X().SendEvent(display, window, False, NoEventMask, &ev) == 0) return false;
  X().Sync(display, False);
  return true;
}

}  // namespace qm::x11

// Platform choice: each candidate is checked the way Qt would fail on it, without Qt.
#include "frontends/qt/display_choice.h"

#include <QDir>
#include <QLibraryInfo>
#include <QStringList>
#include <cstdlib>
#include <string_view>

#ifdef QUILLMOOR_QT_X11
#include <xcb/xcb.h>
#endif

namespace qm::qt {
namespace {

// An unset variable and one set to an empty value both come back as an empty string, so every
// caller treats them alike.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? v : "";
}

// Platform plugins live in <plugins>/platforms, and QT_PLUGIN_PATH adds folders to search.
bool PluginPresent(const std::string& name) {
  // Folders are searched in this order: QT_QPA_PLATFORM_PLUGIN_PATH itself, then "platforms" under
  // each ':'-separated QT_PLUGIN_PATH entry, then Qt's own plugins folder. The first match wins.
  QStringList dirs;
  const QString explicitDir = QString::fromLocal8Bit(Env("QT_QPA_PLATFORM_PLUGIN_PATH"));
  if (!explicitDir.isEmpty()) dirs << explicitDir;
  for (const QString& p :
       QString::fromLocal8Bit(Env("QT_PLUGIN_PATH")).split(':', Qt::SkipEmptyParts)) {
    dirs << p + "/platforms";
  }
  dirs << QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms";
  // The name "xcb" gives "libqxcb*.so". The name "wayland" gives "libqwayland*.so", which also
  // matches "libqwayland-egl.so".
  const QString pattern = "libq" + QString::fromStdString(name) + "*.so";
  for (const QString& d : dirs) {
    if (!QDir(d).entryList({pattern}, QDir::Files).isEmpty()) return true;
  }
  return false;
}

#ifdef QUILLMOOR_QT_X11
xcb_connection_t* gProbe = nullptr;
#endif

bool CanOpenX11(const std::string& displayName) {
  // With DISPLAY empty there is nothing to connect to.
  if (displayName.empty()) return false;
#ifdef QUILLMOOR_QT_X11
  // Closes the connection from an earlier successful probe, so overwriting gProbe below never
  // loses an open connection.
  ReleaseDisplayProbe();
  xcb_connection_t* c = xcb_connect(displayName.c_str(), nullptr);
  // xcb_connect returns a connection object even when it fails, so the failed one still has to be
  // freed.
  if (xcb_connection_has_error(c) != 0) {
    xcb_disconnect(c);
    return false;
  }
  gProbe = c;
  return true;
#else
  // Without X11 support built in, any non-empty DISPLAY counts as usable.
  return true;
#endif
}

bool Usable(const std::string& name) {
  // The plugin is checked first, so no X connection is opened for a platform Qt could not load
  // anyway.
  if (name == "xcb") return PluginPresent(name) && CanOpenX11(Env("DISPLAY"));
  // rfind(…, 0) == 0 is a prefix test, so "wayland-egl" also needs WAYLAND_DISPLAY.
  if (name.rfind("wayland", 0) == 0) return !Env("WAYLAND_DISPLAY").empty() && PluginPresent(name);
  return !name.empty() && PluginPresent(name);
}

}  // namespace

void ReleaseDisplayProbe() {
#ifdef QUILLMOOR_QT_X11
  if (gProbe != nullptr) xcb_disconnect(gProbe);
  gProbe = nullptr;
#endif
}

std::string ChooseQtPlatform() {
  const std::string requested = Env("QT_QPA_PLATFORM");
  if (!requested.empty()) {
    size_t start = 0;
    // The test is <= so that a trailing ';' yields one last, empty entry, which Usable rejects.
    // For "foo;xcb:opt" the entries are "foo" and then "xcb:opt", and the loop ends with start at
    // size + 1.
    while (start <= requested.size()) {
      size_t end = requested.find(';', start);
      if (end == std::string::npos) end = requested.size();
      const std::string entry = requested.substr(start, end - start);
      // Only the name before ':' is checked, but the whole entry is returned so the options reach
      // Qt.
      if (Usable(entry.substr(0, entry.find(':')))) return entry;
      start = end + 1;
    }
    // An explicit list with no usable entry never falls back to X11 or Wayland.
    return "";
  }
  if (Usable("xcb")) return "xcb";
  if (Usable("wayland")) return "wayland";
  return "";
}

}  // namespace qm::qt

// Chooses the Qt platform plugin before any QApplication exists: a QApplication that cannot
// open its platform aborts the process, so the console front end has to be picked beforehand.
#pragma once

#include <string>

namespace qm::qt {

// The value for QT_QPA_PLATFORM that can be opened here, or empty when none can (no display).
// An explicit QT_QPA_PLATFORM (a name or a ';'-separated list, each with optional ":options")
// is honoured entry by entry; otherwise X11 through DISPLAY, then Wayland through
// WAYLAND_DISPLAY.
// An X11 display found usable stays connected until ReleaseDisplayProbe(): an X server whose
// last client leaves resets itself, and a connection made meanwhile is refused, so Qt's own
// would fail where the probe was the only client (a bare Xvfb, a kiosk).
std::string ChooseQtPlatform();

// Closes the connection ChooseQtPlatform kept, once Qt has its own (or will not make one).
void ReleaseDisplayProbe();

}  // namespace qm::qt

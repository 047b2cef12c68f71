// The Qt entry: platform choice, the X11 class name, the QApplication and the session.
#include "frontends/qt/qt_frontend.h"

#include <QApplication>
#include <cstdlib>

#include "frontends/qt/display_choice.h"
#include "frontends/qt/display_loss.h"
#include "frontends/qt/fonts.h"
#include "frontends/qt/qt_session.h"
#include "frontends/qt/x11_control_atom.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "ui/design.h"

namespace qm {

int RunQtFrontend(int argc, char** argv, const std::vector<std::string>& params, bool& noDisplay) {
  noDisplay = false;
  const std::string platform = qt::ChooseQtPlatform();
  if (platform.empty()) {
    qt::ReleaseDisplayProbe();
    noDisplay = true;
    return 0;
  }
  setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
  // The X11 class is "instance\0class": the instance from RESOURCE_NAME, the class from the
  // application name, both read when the first window is made.
  setenv("RESOURCE_NAME", design::kMainClass, 1);
  QCoreApplication::setApplicationName(design::kMainClass);

  // Qt sees the program's name alone, so no parameter is ever taken as a Qt option.
  std::string name = argc > 0 && argv[0] != nullptr ? argv[0] : "quillmoor";
  int qtArgc = 1;
  char* qtArgv[] = {name.data(), nullptr};
  // Made before the application, so that it outlasts the application's teardown.
  qt::TeardownGuard teardown;
  QApplication app(qtArgc, qtArgv);
  qt::ReleaseDisplayProbe();
  app.setQuitOnLastWindowClosed(false);
  qt::InstallFontSubstitutions();
  QApplication::setFont(qt::WindowFont());

  SystemClock clock;
  {
    qt::QtSession session(params, SystemFileSystem(), clock);
    if (session.Start()) session.Exec();
    // Before the window is destroyed: that already speaks to the display.
    teardown.Over();
  }
  return 0;
}

}  // namespace qm

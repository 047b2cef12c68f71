// The window program's entry (installed apart from the console program, which hands over to it):
// the window when a display can be opened, the console otherwise. The exit status is 0 on every
// path.
#include <csignal>
#include <string>
#include <vector>

#include "frontends/console/console_frontend.h"
#include "frontends/console/window_handover.h"
#include "frontends/qt/qt_frontend.h"
#include "platform/standard_streams.h"

int main(int argc, char** argv) {
  // Before anything is opened: a closed standard output must not become the log's descriptor.
  qm::OpenClosedStandardStreams();
  // A log that reaches the file-size limit loses its lines (the write fails), never the run.
  std::signal(SIGXFSZ, SIG_IGN);
  // The parameters are taken from the original argv before any toolkit sees it.
  const std::vector<std::string> params(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (!qm::ConsoleForced()) {
    bool noDisplay = false;
    qm::RunQtFrontend(argc, argv, params, noDisplay);
    if (!noDisplay) return 0;
  }
  qm::RunConsole(params);
  return 0;
}

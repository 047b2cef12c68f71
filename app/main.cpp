// Program entry: the console, or the window program where a display may be there and the window
// is installed. The exit status is 0 on every path.
#include <csignal>
#include <string>
#include <vector>

#include "frontends/console/console_frontend.h"
#include "frontends/console/window_handover.h"
#include "platform/standard_streams.h"

int main(int argc, char** argv) {
  // Before anything is opened: a closed standard output must not become the log's descriptor.
  qm::OpenClosedStandardStreams();
  // A log that reaches the file-size limit loses its lines (the write fails), never the run.
  std::signal(SIGXFSZ, SIG_IGN);
  if (!qm::ConsoleForced()) qm::HandOverToWindow(argv);
  const std::vector<std::string> params(argv + (argc > 0 ? 1 : 0), argv + argc);
  qm::RunConsole(params);
  return 0;
}

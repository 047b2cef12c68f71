// Program entry on Windows: the command line split by the program's own rule (a backslash is
// an ordinary character), then the window; the console front end where no window can be used
// or QUILLMOOR_CONSOLE=1 asks for it. The exit status is 0 on every path.
#include <cstdlib>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "frontends/console/console_frontend.h"
#include "frontends/win32/win32_frontend.h"
#include "platform/program_command_line.h"

int main() {
  const std::vector<std::string> params = qm::SplitCommandLine(qm::ProgramCommandLine());
  const char* forceConsole = std::getenv("QUILLMOOR_CONSOLE");
  if (forceConsole == nullptr || *forceConsole == '\0' || *forceConsole == '0') {
    bool noWindow = false;
    qm::RunWin32Frontend(params, noWindow);
    if (!noWindow) return 0;
  }
  qm::UseParentConsole();
  qm::RunConsole(params);
  return 0;
}

// The Win32 entry: the window station check, DPI awareness, the classes and the session.
#include "frontends/win32/win32_frontend.h"

#include <windows.h>

#include <cstdio>

#include "frontends/win32/win32_session.h"
#include "platform/clock.h"
#include "platform/fs.h"

namespace qm {
namespace {

// A window on a station the user cannot see would wait for input forever (a message box of a
// refused command line, a manual mode): such a process runs on the console instead.
bool InteractiveWindowStation() {
  HWINSTA station = GetProcessWindowStation();
  if (station == nullptr) return false;
  USEROBJECTFLAGS flags = {};
  if (!GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof(flags), nullptr)) return true;
  return (flags.dwFlags & WSF_VISIBLE) != 0;
}

bool Leads(DWORD which) {
  HANDLE h = GetStdHandle(which);
  return h != nullptr && h != INVALID_HANDLE_VALUE;
}

}  // namespace

int RunWin32Frontend(const std::vector<std::string>& params, bool& noWindow) {
  noWindow = false;
  if (!InteractiveWindowStation()) {
    noWindow = true;
    return 0;
  }
  const win32::Scale scale = win32::InitDpi();
  if (!win32::RegisterWindowClasses()) {
    noWindow = true;
    return 0;
  }
  SystemClock clock;
  win32::Win32Session session(params, SystemFileSystem(), clock, scale);
  if (!session.WindowCreated()) {
    noWindow = true;
    return 0;
  }
  if (!session.Start()) return 0;
  return session.Exec();
}

void UseParentConsole() {
  // Redirected streams (a pipe, a file) are kept as they are.
  const bool out = Leads(STD_OUTPUT_HANDLE);
  const bool err = Leads(STD_ERROR_HANDLE);
  const bool in = Leads(STD_INPUT_HANDLE);
  if ((out && err) || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
  if (!out) std::freopen("CONOUT$", "w", stdout);
  if (!err) std::freopen("CONOUT$", "w", stderr);
  if (!in) std::freopen("CONIN$", "r", stdin);
}

}  // namespace qm

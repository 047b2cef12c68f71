// Console front end on Windows: the console session on the real file system, clock and standard
// streams (text written as the console, file or pipe behind them reads it). Ctrl+C, Ctrl+Break,
// closing the console, logoff and shutdown each ask for a close, as the close signals do on
// Linux: the first closes once the run ends, the next also stops the work at its next safe point.
// The control message belongs to the window.
#include <windows.h>

#include <csignal>
#include <thread>

#include "frontends/console/console_frontend.h"
#include "frontends/console/console_input.h"
#include "frontends/console/console_session.h"
#include "platform/win32/wide.h"
#include "ui/design.h"

namespace qm {
namespace {

// Counted, not flagged: two close requests while nothing handles events still stop the work.
// Raised on the system's threads, read by the session's loop.
volatile sig_atomic_t gCloseSignals = 0;
volatile sig_atomic_t gToggleSignals = 0;

void RequestClose() {
  static_assert(sizeof(sig_atomic_t) == sizeof(LONG));
  InterlockedIncrement(reinterpret_cast<volatile LONG*>(&gCloseSignals));
}

// The system ends the process as soon as this returns from a console close, a logoff or a
// shutdown, so it never returns from those: the main thread closes (closing line in the log)
// and ends the process with status 0, or the system ends it at its time limit.
BOOL WINAPI OnConsoleControl(DWORD event) {
  RequestClose();
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
  for (;;) Sleep(INFINITE);
}

// A program that has loaded user32 gets logoff and shutdown as window messages only, so a
// hidden top-level window of its own takes them, on a thread of its own so that a run on the
// main thread never keeps it from answering.
constexpr wchar_t kSessionWindowClass[] = L"QuillmoorConsoleSession";

LRESULT CALLBACK SessionWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_QUERYENDSESSION) return TRUE;
  if (msg == WM_ENDSESSION) {
    if (wParam == FALSE) return 0;  // the session goes on
    // The session ends once this returns: as on a console close, the main thread ends it.
    RequestClose();
    for (;;) Sleep(INFINITE);
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void WatchSessionEnd() {
  std::thread([] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = SessionWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kSessionWindowClass;
    RegisterClassW(&wc);
    if (CreateWindowExW(0, kSessionWindowClass, Wide(design::kMainCaption).c_str(), WS_POPUP, 0, 0,
                        0, 0, nullptr, nullptr, wc.hInstance, nullptr) == nullptr) {
      return;
    }
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  }).detach();
}

}  // namespace

int RunConsole(const std::vector<std::string>& params) {
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
  WatchSessionEnd();
  DescriptorInput input(0);
  return RunSystemSession(params, input, ConsoleRequests{&gCloseSignals, &gToggleSignals});
}

}  // namespace qm

// The Win32 services.
#include "frontends/win32/win32_services.h"

#include "frontends/win32/about_box.h"
#include "frontends/win32/main_window.h"
#include "platform/win32/wide.h"
#include "ui/design.h"

namespace qm::win32 {

void Win32Services::Deliver(MSG& msg) {
  if (aboutBox_ != nullptr && IsDialogMessageW(aboutBox_->Handle(), &msg)) return;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

void Win32Services::ProcessMessages() {
  const ULONGLONG now = GetTickCount64();
  if (lastPump_ != 0 && now - lastPump_ < kPumpIntervalMs) return;
  // Taken first, so that a handler run from here that asks again does not nest a round.
  lastPump_ = now;
  if (window_ != nullptr) window_->Flush();
  MSG msg;
  while (!windowClosed_ && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));  // for the loop that owns it
      break;
    }
    Deliver(msg);
  }
}

void Win32Services::Repaint() {
  if (window_ == nullptr) return;
  window_->Flush();
  // Only outstanding paint work is done: no input, timer or other message is handled.
  RedrawWindow(window_->Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void Win32Services::ShowErrorBox(const std::string& text) {
  HWND owner =
      window_ != nullptr && IsWindowVisible(window_->Handle()) ? window_->Handle() : nullptr;
  MessageBoxW(owner, Wide(text).c_str(), Wide(design::kErrorTitle).c_str(),
              MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

void Win32Services::ShowAboutBox() {
  if (window_ == nullptr || windowClosed_) return;
  // A new box each time, centred over the main window where it stands now.
  AboutBox box(window_->Handle(), scale_);
  AboutBox* outer = aboutBox_;
  aboutBox_ = &box;
  box.ShowModal([this] { return windowClosed_; });
  aboutBox_ = outer;
}

void Win32Services::MainWindowClosed() {
  windowClosed_ = true;
  if (aboutBox_ != nullptr) aboutBox_->End();
  // Wakes whichever loop waits in GetMessage, so that it sees the end.
  PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
}

void Win32Services::RunLoop() {
  MSG msg;
  while (!windowClosed_) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) break;
    Deliver(msg);
  }
}

}  // namespace qm::win32

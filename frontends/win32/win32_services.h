// The services TForm1 calls in the middle of its work, done by Win32: the event pump (pending
// messages dispatched), the immediate repaint (paint work only), the error box (MessageBoxW), the
// modal about box, and the end of the message loop.
#pragma once

#include <windows.h>

#include <string>

#include "forms/forms.h"
#include "frontends/win32/fonts.h"

namespace qm::win32 {

class MainWindow;
class AboutBox;

class Win32Services : public TApplication {
 public:
  // Events are handled at most this often: a pass asks after every entry, the screen needs far
  // less, and a round of the message queue costs far more than a pass's step.
  static constexpr ULONGLONG kPumpIntervalMs = 16;

  explicit Win32Services(Scale scale) : scale_(scale) {}
  void SetWindow(MainWindow* window) { window_ = window; }

  void ProcessMessages() override;
  void Repaint() override;
  void ShowErrorBox(const std::string& text) override;
  void ShowAboutBox() override;
  void MainWindowClosed() override;

  bool WindowClosed() const { return windowClosed_; }
  // Runs the message loop until the main window has closed.
  void RunLoop();

 private:
  // One message: to the about box's keyboard handling when it is open, else dispatched.
  void Deliver(MSG& msg);

  Scale scale_;
  MainWindow* window_ = nullptr;
  AboutBox* aboutBox_ = nullptr;
  ULONGLONG lastPump_ = 0;
  bool windowClosed_ = false;
};

}  // namespace qm::win32

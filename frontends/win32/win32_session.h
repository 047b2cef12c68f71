// One program run in the native window: the services, TForm1 and its window wired together.
// The file system and clock come from outside, so tests can run a session in their process.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "frontends/win32/fonts.h"
#include "frontends/win32/main_window.h"
#include "frontends/win32/win32_services.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "ui/form1.h"

namespace qm::win32 {

// Registers the window classes and the common controls; false when the system refuses.
bool RegisterWindowClasses();

class Win32Session {
 public:
  Win32Session(std::vector<std::string> params, FileSystem& fs, Clock& clock, Scale scale);

  // Whether the system gave the window; without one nothing has run yet.
  bool WindowCreated() const { return window_->Created(); }
  // Start-up; false when the process is to end now (the window was never shown).
  bool Start();
  // Runs the message loop until the main window has closed; the exit status (always 0).
  int Exec();

  TForm1& Form() { return form_; }
  MainWindow& Window() { return *window_; }
  Win32Services& Services() { return services_; }

 private:
  Win32Services services_;
  TForm1 form_;
  std::unique_ptr<MainWindow> window_;
};

}  // namespace qm::win32

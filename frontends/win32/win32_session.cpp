// The session wiring.
#include "frontends/win32/win32_session.h"

#include <commctrl.h>

#include "frontends/win32/about_box.h"
#include "frontends/win32/settings_panel.h"

namespace qm::win32 {

bool RegisterWindowClasses() {
  INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
  return MainWindow::Register() && SettingsPanel::Register() && AboutBox::Register();
}

Win32Session::Win32Session(std::vector<std::string> params, FileSystem& fs, Clock& clock,
                           Scale scale)
    : services_(scale), form_(std::move(params), services_, fs, clock) {
  window_ = std::make_unique<MainWindow>(
      form_, scale, [this](const std::string& what) { services_.ShowErrorBox(what); });
  // Without a window, services_ keeps no window, so pumping, repainting and the error box skip it.
  if (window_->Created()) services_.SetWindow(window_.get());
}

bool Win32Session::Start() {
  // If the dispatched call never runs, this stays false and the process ends.
  bool created = false;
  window_->Dispatch([this, &created] { created = form_.FormCreate(); });
  return created;
}

int Win32Session::Exec() {
  // A form already closed during start-up needs no loop.
  if (!form_.Closed()) services_.RunLoop();
  return 0;
}

}  // namespace qm::win32

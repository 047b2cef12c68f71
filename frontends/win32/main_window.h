// Form1 on screen, a native window of class TForm1: renders TForm1's models (labels, list box,
// status bar, height, visibility, cursor), runs Timer1 through SetTimer, and turns the menu, the
// close box, the timer and the control message WM_USER + 104 into calls of TForm1's handlers.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "forms/forms.h"
#include "frontends/win32/fonts.h"
#include "frontends/win32/list_box_view.h"
#include "frontends/win32/settings_panel.h"
#include "ui/form1.h"
#include "ui/form_view.h"
#include "ui/handler_calls.h"

namespace qm::win32 {

class MainWindow : public FormView {
 public:
  static bool Register();

  // The window is made hidden; Created() says whether the system gave one.
  MainWindow(TForm1& form, Scale scale, std::function<void(const std::string&)> onFailure);
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  bool Created() const { return hwnd_ != nullptr && list_ && list_->Handle() != nullptr; }
  HWND Handle() const { return hwnd_; }
  void LabelsChanged() override;
  void StatusChanged(int panel) override;
  void ListChanged(Change what, size_t first, size_t count) override;
  void TimerChanged() override;
  void VisibilityChanged() override;
  void HeightChanged() override;
  void CursorChanged() override;
  // Brings coalesced list changes to the screen.
  void Flush();
  // Runs a handler of TForm1 under the one rule for failing handlers (see HandlerCalls); false
  // when it threw.
  bool Dispatch(const std::function<void()>& handler) { return calls_.Call(handler); }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);
  HMENU BuildMenu();
  void Layout();

  TForm1& form_;
  Scale scale_;
  HandlerCalls calls_;
  HWND hwnd_ = nullptr;
  HWND status_ = nullptr;
  HFONT font_ = nullptr;
  std::unique_ptr<SettingsPanel> panel_;
  std::unique_ptr<ListBoxView> list_;
  bool timerActive_ = false;
  bool shownOnce_ = false;
};

}  // namespace qm::win32

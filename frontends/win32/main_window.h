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
#include "ui/handler_calls.h"

namespace qm::win32 {

class MainWindow : public ModelObserver {
 public:
  static bool Register();

  // The window is made hidden; Created() says whether the system gave one.
  MainWindow(TForm1& form, Scale scale, std::function<void(const std::string&)> onFailure);
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  bool Created() const { return hwnd_ != nullptr && list_ && list_->Handle() != nullptr; }
  HWND Handle() const { return hwnd_; }
  void ModelChanged(Change what, size_t first, size_t count) override;
  // Brings coalesced list changes to the screen.
  void Flush();

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);
  HMENU BuildMenu();
  void Layout();
  void ApplyHeight();
  void ApplyCursor();
  void StatusChanged(int part);
  void TimerChanged();
  // Runs a handler of TForm1 (see HandlerCalls).
  void Dispatch(const std::function<void()>& handler) { calls_.Call(handler); }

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

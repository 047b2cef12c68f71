// The about box TVerForm: the program's name, version and rights notice over an OK button,
// shown modally and centred over the main window each time. Enter presses OK; Esc does nothing.
#pragma once

#include <windows.h>

#include <functional>

#include "frontends/win32/fonts.h"

namespace qm::win32 {

class AboutBox {
 public:
  static bool Register();

  AboutBox(HWND owner, Scale scale);
  ~AboutBox();
  AboutBox(const AboutBox&) = delete;
  AboutBox& operator=(const AboutBox&) = delete;

  HWND Handle() const { return hwnd_; }
  // Shows the box and handles events until it is closed or `ended` says the program ends.
  void ShowModal(const std::function<bool()>& ended);
  // Ends the modal showing (the main window has closed).
  void End() { done_ = true; }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);
  void CentreOverOwner();
  void Layout();
  void Paint();
  void DrawButton(const DRAWITEMSTRUCT& item) const;

  HWND owner_;
  HWND hwnd_ = nullptr;
  HWND ok_ = nullptr;
  Scale scale_;
  HFONT font_ = nullptr;
  bool done_ = false;
};

}  // namespace qm::win32

// Panel1 on screen: the settings display with its labels at their design places, the two lowered
// bevels and the splitter between them (dragging it moves the border; the labels stay).
#pragma once

#include <windows.h>

#include <utility>
#include <vector>

#include "forms/forms.h"
#include "frontends/win32/fonts.h"
#include "ui/form1.h"

namespace qm::win32 {

class SettingsPanel {
 public:
  static bool Register();

  SettingsPanel(const TForm1& form, HWND parent, int id, Scale scale);
  ~SettingsPanel();
  SettingsPanel(const SettingsPanel&) = delete;
  SettingsPanel& operator=(const SettingsPanel&) = delete;

  HWND Handle() const { return hwnd_; }
  // Takes the models' label texts, each label sized to its text.
  void LabelsChanged();

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);
  HWND AddLabel(int left, int top, const wchar_t* text, HFONT font);
  void FitLabel(HWND label);
  bool Overstruck(HFONT font) const;
  void DrawLabel(const DRAWITEMSTRUCT& item);
  void Paint();
  RECT SplitterRect() const;

  HWND hwnd_ = nullptr;
  Scale scale_;
  HFONT font_ = nullptr;
  HFONT bold_ = nullptr;
  HFONT modeFont_ = nullptr;
  HWND mode_ = nullptr;
  // The bold fonts whose labels are drawn twice, a pixel apart (see NeedsOverstrike).
  bool overstrikeBold_ = false;
  bool overstrikeMode_ = false;
  std::vector<std::pair<const TLabel*, HWND>> modelLabels_;
  int bevel1Height_;  // design pixels; the splitter lies just below
  bool dragging_ = false;
  int dragOffset_ = 0;
};

}  // namespace qm::win32

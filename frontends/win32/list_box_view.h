// ListBox1 on screen: a no-data owner-drawn list box over the TListBox model, so a listing of a
// million lines is shown at once and never copied; several lines can be selected. LB_GETTEXT and
// LB_GETTEXTLEN answer from the model, so that tools reading the box still see its lines.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

#include "forms/component.h"
#include "forms/list_box.h"
#include "frontends/win32/fonts.h"

namespace qm::win32 {

class ListBoxView {
 public:
  ListBoxView(const TListBox& box, HWND parent, int id, Scale scale);
  ~ListBoxView();
  ListBoxView(const ListBoxView&) = delete;
  ListBoxView& operator=(const ListBoxView&) = delete;

  HWND Handle() const { return hwnd_; }
  int ItemHeight() const { return itemHeight_; }
  void ModelChanged(Change what, size_t first);
  // Brings the coalesced scroll position to the screen.
  void Flush();
  // WM_DRAWITEM, sent to the parent.
  void Draw(const DRAWITEMSTRUCT& item) const;

 private:
  static LRESULT CALLBACK Subclass(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                   DWORD_PTR self);
  void SyncCount();
  void DrawUnderscores(HDC dc, const RECT& r, const std::wstring& text) const;

  const TListBox& box_;
  HWND hwnd_ = nullptr;
  HFONT font_ = nullptr;
  int itemHeight_;
  bool drawUnderscores_ = false;  // the font drops them: the view draws them itself
  bool topPending_ = false;
};

}  // namespace qm::win32

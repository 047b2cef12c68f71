// The list box view.
#include "frontends/win32/list_box_view.h"

#include <commctrl.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "platform/win32/wide.h"
#include "ui/design.h"

namespace qm::win32 {
namespace {

// Scaled once in the constructor. kTextIndent is used unscaled, in screen pixels.
constexpr int kDesignItemHeight = design::kRowHeight;
constexpr int kTextIndent = 2;

}  // namespace

// LBS_NODATA with fixed owner-draw: the box keeps only a count, and Draw paints each row from the
// model. The subclass gets `this` as its reference data, and the destructor removes it again.
ListBoxView::ListBoxView(const TListBox& box, HWND parent, int id, Scale scale)
    : box_(box), itemHeight_(scale(kDesignItemHeight)) {
  hwnd_ = CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", nullptr,
                          WS_CHILD | WS_VSCROLL | WS_TABSTOP | LBS_NODATA | LBS_OWNERDRAWFIXED |
                              LBS_EXTENDEDSEL | LBS_NOINTEGRALHEIGHT,
                          0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                          GetModuleHandleW(nullptr), nullptr);
  if (hwnd_ == nullptr) return;
  // A fixed font whose underscore and descenders fit the row.
  font_ = MakeFixedFont(scale(kFontPixels), itemHeight_);
  // When the font drops the underscore, Draw adds the stroke itself.
  drawUnderscores_ = !DrawsUnderscore(font_);
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  SendMessageW(hwnd_, LB_SETITEMHEIGHT, 0, itemHeight_);
  SetWindowSubclass(hwnd_, Subclass, 1, reinterpret_cast<DWORD_PTR>(this));
  // The box was made without strings; the style bit, added once it exists, tells other
  // processes that LB_GETTEXT answers with text, which the subclass gives from the model.
  SetWindowLongPtrW(hwnd_, GWL_STYLE, GetWindowLongPtrW(hwnd_, GWL_STYLE) | LBS_HASSTRINGS);
  // Matches the model's count before the box is first shown.
  SyncCount();
  ShowWindow(hwnd_, box_.Visible() ? SW_SHOW : SW_HIDE);
}

ListBoxView::~ListBoxView() {
  if (hwnd_ != nullptr) RemoveWindowSubclass(hwnd_, Subclass, 1);
  if (font_ != nullptr) DeleteObject(font_);
}

// LB_SETCOUNT is sent only when the count differs, so an unchanged model costs one LB_GETCOUNT.
void ListBoxView::SyncCount() {
  const size_t count = box_.Count();
  if (static_cast<size_t>(SendMessageW(hwnd_, LB_GETCOUNT, 0, 0)) != count) {
    SendMessageW(hwnd_, LB_SETCOUNT, count, 0);
  }
}

// Added or cleared lines only change the count, since rows are drawn from the model on demand. A
// changed line invalidates just its row, without erasing, because Draw paints the whole row. An
// index the box lacks gives LB_ERR, and nothing is invalidated.
void ListBoxView::ModelChanged(Change what, size_t first) {
  if (hwnd_ == nullptr) return;
  switch (what) {
    case Change::kListAdded:
    case Change::kListCleared:
      SyncCount();
      break;
    case Change::kListLine: {
      RECT r;
      if (SendMessageW(hwnd_, LB_GETITEMRECT, first, reinterpret_cast<LPARAM>(&r)) != LB_ERR) {
        InvalidateRect(hwnd_, &r, FALSE);
      }
      break;
    }
    case Change::kListTop:
      // A pass scrolls after every entry; the box follows at the next paint or event round.
      topPending_ = true;
      break;
    case Change::kListVisible:
      ShowWindow(hwnd_, box_.Visible() ? SW_SHOW : SW_HIDE);
      break;
    default:
      break;
  }
}

void ListBoxView::Flush() {
  if (hwnd_ == nullptr || !topPending_) return;
  topPending_ = false;
  // However many kListTop changes came in, one LB_SETTOPINDEX is sent. A top index at or past
  // Count leaves the box where it is.
  if (box_.TopIndex() < box_.Count()) SendMessageW(hwnd_, LB_SETTOPINDEX, box_.TopIndex(), 0);
}

void ListBoxView::DrawUnderscores(HDC dc, const RECT& r, const std::wstring& text) const {
  // One pixel below the baseline, within the row, under each underscore's cell.
  std::vector<int> ends(text.size());
  SIZE size;
  if (!GetTextExtentExPointW(dc, text.c_str(), static_cast<int>(text.size()), INT_MAX, nullptr,
                             ends.data(), &size)) {
    return;
  }
  TEXTMETRICW tm = {};
  GetTextMetricsW(dc, &tm);
  // Kept on the row's last pixel at most, so a deep ascent cannot draw into the next row.
  const int y = std::min<int>(r.top + tm.tmAscent + 1, r.bottom - 1);
  // The current text colour, so the stroke matches on a selected row too.
  HPEN pen = CreatePen(PS_SOLID, 1, GetTextColor(dc));
  HGDIOBJ old = SelectObject(dc, pen);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != L'_') continue;
    const int left = r.left + kTextIndent + (i == 0 ? 0 : ends[i - 1]);
    MoveToEx(dc, left, y, nullptr);
    LineTo(dc, r.left + kTextIndent + ends[i], y);
  }
  SelectObject(dc, old);
  DeleteObject(pen);
}

void ListBoxView::Draw(const DRAWITEMSTRUCT& item) const {
  // An ID of -1 comes for an empty box; nothing is drawn.
  if (item.itemID == static_cast<UINT>(-1)) return;
  std::string line;
  // A row past the model's count is drawn empty.
  if (item.itemID < box_.Count()) box_.CopyLine(item.itemID, line);
  const std::wstring text = Wide(line);
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  HDC dc = item.hDC;
  HGDIOBJ oldFont = SelectObject(dc, font_);
  const COLORREF oldBack = SetBkColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  const COLORREF oldText =
      SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  RECT r = item.rcItem;
  // ETO_OPAQUE fills the whole row with the background colour, so a selection covers it edge to
  // edge; ETO_CLIPPED keeps the text inside the row.
  ExtTextOutW(dc, r.left + kTextIndent, r.top, ETO_OPAQUE | ETO_CLIPPED, &r, text.c_str(),
              static_cast<UINT>(text.size()), nullptr);
  if (drawUnderscores_ && text.find(L'_') != std::wstring::npos) DrawUnderscores(dc, r, text);
  if ((item.itemState & ODS_FOCUS) != 0) DrawFocusRect(dc, &r);
  SetTextColor(dc, oldText);
  SetBkColor(dc, oldBack);
  SelectObject(dc, oldFont);
}

// With LBS_NODATA the box holds no strings, so text length and text are answered from the model.
// The length is in wchar_t, without the terminator; LB_GETTEXT also writes the text and its
// terminator into lParam. An index past the count, or any exception from the model or the
// conversion, gives LB_ERR.
LRESULT CALLBACK ListBoxView::Subclass(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                       DWORD_PTR self) {
  const auto* view = reinterpret_cast<const ListBoxView*>(self);
  if (msg == LB_GETTEXTLEN || msg == LB_GETTEXT) {
    if (wParam >= view->box_.Count()) return LB_ERR;
    try {
      const std::wstring text = Wide(view->box_.Line(wParam));
      if (msg == LB_GETTEXT && lParam != 0) {
        text.copy(reinterpret_cast<wchar_t*>(lParam), text.size());
        reinterpret_cast<wchar_t*>(lParam)[text.size()] = L'\0';
      }
      return static_cast<LRESULT>(text.size());
    } catch (...) {
      return LB_ERR;
    }
  }
  return DefSubclassProc(hwnd, msg, wParam, lParam);
}

}  // namespace qm::win32

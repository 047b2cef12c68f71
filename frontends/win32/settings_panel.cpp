// The settings panel, laid out from the design's table of labels.
#include "frontends/win32/settings_panel.h"

#include <algorithm>
#include <string>

#include "frontends/win32/window_class.h"
#include "platform/win32/wide.h"
#include "ui/design.h"

namespace qm::win32 {
namespace {

// The same name registers the class in Register and creates the panel in the constructor; if they
// differ, or Register has not run, CreateWindowExW returns null and the panel has no window.
constexpr const wchar_t* kPanelClass = L"TPanel";
// Starting height of the upper bevel in design pixels; bevel1Height_ begins here and only a
// splitter drag changes it.
constexpr int kBevel1Height = 64;
// Height of the splitter gap between the two bevels in design pixels; SplitterRect and the drag
// limit in WM_MOUSEMOVE both use it.
constexpr int kSplitterHeight = 5;
// Neither frame can be dragged below this.
constexpr int kMinFrameHeight = 30;
// Text colour of the mode label. Both drawing paths use it: DrawLabel for overstruck labels and
// WM_CTLCOLORSTATIC for plain ones.
constexpr COLORREF kMaroon = RGB(design::kModeColor.r, design::kModeColor.g, design::kModeColor.b);

}  // namespace

// Proc must be the class's procedure, because it binds each window to its SettingsPanel at
// WM_NCCREATE.
bool SettingsPanel::Register() {
  return RegisterFaceClass(Proc, kPanelClass);
}

// The panel is made with zero size; the parent's layout gives it its place and size later.
SettingsPanel::SettingsPanel(const TForm1& form, HWND parent, int id, Scale scale)
    : scale_(scale), bevel1Height_(kBevel1Height) {
  // Passing this as the creation parameter lets Proc store the pointer and set hwnd_ during
  // creation, so messages sent before CreateWindowExW returns already reach Handle.
  hwnd_ = CreateWindowExW(0, kPanelClass, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0,
                          0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                          GetModuleHandleW(nullptr), this);
  // Without a window, no fonts or labels are made; the destructor then finds only null handles.
  if (hwnd_ == nullptr) return;
  font_ = MakeFont(WindowFace(), scale(kFontPixels), false);
  bold_ = MakeFont(WindowFace(), scale(kFontPixels), true);
  modeFont_ = MakeFont(WindowFace(), scale(design::kModeFontPixels), true);
  // NeedsOverstrike compares the regular and bold faces of one size. Its answer decides whether
  // labels in that bold font are owner-drawn twice, a pixel apart.
  overstrikeBold_ = NeedsOverstrike(font_, bold_);
  // This regular font at the mode size exists only for the comparison and is deleted right after
  // it.
  HFONT modeRegular = MakeFont(WindowFace(), scale(design::kModeFontPixels), false);
  overstrikeMode_ = NeedsOverstrike(modeRegular, modeFont_);
  DeleteObject(modeRegular);

  // Each table entry picks one of the three panel fonts by its kind. The kMode label is kept in
  // mode_ for its colour; if several had that kind, only the last would be kept. Only entries with
  // a model are tracked by LabelsChanged.
  for (const design::Label& l : design::kPanelLabels) {
    HFONT font = l.font == design::Font::kBold   ? bold_
                 : l.font == design::Font::kMode ? modeFont_
                                                 : font_;
    HWND label = AddLabel(l.left, l.top, Wide(l.text).c_str(), font);
    if (l.font == design::Font::kMode) mode_ = label;
    // The pointer to member picks a TLabel out of the form, and the panel keeps that address, so
    // the form must outlive the panel.
    if (l.model != nullptr) modelLabels_.emplace_back(&(form.*l.model), label);
  }
  // The design texts are shown first; this then replaces those that differ from the models'
  // captions and refits them.
  LabelsChanged();
}

// Clearing the user data makes any later message go to DefWindowProcW instead of to this destroyed
// object. The child window itself is not destroyed here; it goes with its parent.
SettingsPanel::~SettingsPanel() {
  if (hwnd_ != nullptr) SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
  for (HFONT f : {font_, bold_, modeFont_}) {
    if (f != nullptr) DeleteObject(f);
  }
}

// Labels in an overstruck font become owner-drawn so DrawLabel can paint them twice. The others
// are plain static text, and SS_NOPREFIX shows an ampersand as it is.
HWND SettingsPanel::AddLabel(int left, int top, const wchar_t* text, HFONT font) {
  // Positions are design pixels scaled to the screen; the size starts at zero and FitLabel sets it
  // from the text.
  const DWORD kind = Overstruck(font) ? SS_OWNERDRAW : SS_LEFT | SS_NOPREFIX;
  HWND label =
      CreateWindowExW(0, L"STATIC", text, WS_CHILD | WS_VISIBLE | kind, scale_(left), scale_(top),
                      0, 0, hwnd_, nullptr, GetModuleHandleW(nullptr), nullptr);
  SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  FitLabel(label);
  return label;
}

// Sizes the label to its text, measured in the label's own font. The height is the larger of the
// measured extent and the font's cell height.
void SettingsPanel::FitLabel(HWND label) {
  const int length = GetWindowTextLengthW(label);
  // One extra character for the terminator that GetWindowTextW writes; the string is then cut back
  // to the true length.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  GetWindowTextW(label, text.data(), length + 1);
  text.resize(static_cast<size_t>(length));
  HDC dc = GetDC(label);
  // GetDC gives the default font, so the label's font is selected for measuring and the old one
  // put back before release.
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
  SIZE size = {};
  GetTextExtentPoint32W(dc, text.c_str(), length, &size);
  TEXTMETRICW tm = {};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(label, dc);
  // An overstruck label's second drawing reaches a pixel further.
  const HFONT font = reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0));
  // For example, a 40-pixel caption in an overstruck font gets 41 pixels, so the second drawing at
  // dx 1 is not clipped. An empty caption stays 0 wide.
  const LONG width = size.cx + (length > 0 && Overstruck(font) ? 1 : 0);
  SetWindowPos(label, nullptr, 0, 0, width, std::max<LONG>(size.cy, tm.tmHeight),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Labels whose shown text already equals the model's caption are skipped, so repeated
// notifications neither reset nor resize them.
void SettingsPanel::LabelsChanged() {
  for (auto& [model, label] : modelLabels_) {
    const std::wstring text = Wide(model->Caption());
    const int length = GetWindowTextLengthW(label);
    std::wstring shown(static_cast<size_t>(length) + 1, L'\0');
    GetWindowTextW(label, shown.data(), length + 1);
    shown.resize(static_cast<size_t>(length));
    if (shown == text) continue;
    SetWindowTextW(label, text.c_str());
    FitLabel(label);
  }
}

// The rectangle is in client pixels. Its top is one border pixel plus the upper bevel: with the
// starting height 64, the top is scale_(65) and the bottom is scale_(65) + scale_(5).
RECT SettingsPanel::SplitterRect() const {
  RECT client;
  GetClientRect(hwnd_, &client);
  const int top = scale_(1 + bevel1Height_);
  return RECT{scale_(1), top, client.right - scale_(1), top + scale_(kSplitterHeight)};
}

// The bevels are painted from bevel1Height_ on each WM_PAINT. The labels are child windows and
// stay where they were placed, so only the bevels and the splitter move.
void SettingsPanel::Paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd_, &ps);
  RECT client;
  GetClientRect(hwnd_, &client);
  DrawEdge(dc, &client, BDR_RAISEDINNER, BF_RECT);  // the panel's raised one-pixel border
  const RECT split = SplitterRect();
  RECT bevel1 = {split.left, scale_(1), split.right, split.top};
  RECT bevel2 = {split.left, split.bottom, split.right, client.bottom - scale_(1)};
  DrawEdge(dc, &bevel1, BDR_SUNKENOUTER, BF_RECT);
  DrawEdge(dc, &bevel2, BDR_SUNKENOUTER, BF_RECT);
  EndPaint(hwnd_, &ps);
}

// WM_NCCREATE carries the creation parameter; any message before it finds no pointer and gets the
// default handling.
LRESULT CALLBACK SettingsPanel::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* self =
        static_cast<SettingsPanel*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->hwnd_ = hwnd;
  }
  auto* self = reinterpret_cast<SettingsPanel*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(hwnd, msg, wParam, lParam);
  return self->Handle(msg, wParam, lParam);
}

// Compares handles, so only the panel's own bold and mode fonts can qualify, and only when their
// flag is set; font_ never does.
bool SettingsPanel::Overstruck(HFONT font) const {
  return (font == bold_ && overstrikeBold_) || (font == modeFont_ && overstrikeMode_);
}

// The rectangle is filled first because the text is drawn transparently and two passes would
// otherwise pile onto old pixels.
void SettingsPanel::DrawLabel(const DRAWITEMSTRUCT& item) {
  const int length = GetWindowTextLengthW(item.hwndItem);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  GetWindowTextW(item.hwndItem, text.data(), length + 1);
  text.resize(static_cast<size_t>(length));
  FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
  HGDIOBJ old = SelectObject(
      item.hDC, reinterpret_cast<HFONT>(SendMessageW(item.hwndItem, WM_GETFONT, 0, 0)));
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, item.hwndItem == mode_ ? kMaroon : GetSysColor(COLOR_WINDOWTEXT));
  // Twice, a pixel apart: the bold the face itself does not show.
  for (int dx : {0, 1}) {
    TextOutW(item.hDC, item.rcItem.left + dx, item.rcItem.top, text.c_str(), length);
  }
  SelectObject(item.hDC, old);
}

LRESULT SettingsPanel::Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_SIZE:
      // The bevels' right and bottom edges follow the client size, so the whole panel is
      // repainted. The message still falls through to DefWindowProcW.
      InvalidateRect(hwnd_, nullptr, TRUE);
      break;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item->CtlType != ODT_STATIC) break;
      DrawLabel(*item);
      return TRUE;
    }
    // Plain labels get the same colours as DrawLabel gives the owner-drawn ones; the returned
    // brush is a system colour brush and is not deleted.
    case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      SetTextColor(
          dc, reinterpret_cast<HWND>(lParam) == mode_ ? kMaroon : GetSysColor(COLOR_WINDOWTEXT));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_SETCURSOR: {
      // The window's hourglass first (the parent answers), then the splitter's cursor.
      if (DefWindowProcW(hwnd_, msg, wParam, lParam) != 0) return TRUE;
      POINT p;
      GetCursorPos(&p);
      ScreenToClient(hwnd_, &p);
      const RECT split = SplitterRect();
      if (LOWORD(lParam) == HTCLIENT && PtInRect(&split, p)) {
        SetCursor(LoadCursorW(nullptr, IDC_SIZENS));
        return TRUE;
      }
      return FALSE;
    }
    case WM_LBUTTONDOWN: {
      // Cast through short because client coordinates can be negative while the mouse is captured.
      const POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      const RECT split = SplitterRect();
      if (PtInRect(&split, p)) {
        dragging_ = true;
        // Remembers where inside the splitter it was grabbed, so the splitter keeps that offset
        // and does not jump to the cursor.
        dragOffset_ = p.y - split.top;
        // Capture keeps moves and the button-up coming even when the mouse leaves the panel.
        SetCapture(hwnd_);
      }
      return 0;
    }
    case WM_MOUSEMOVE:
      if (dragging_) {
        RECT client;
        GetClientRect(hwnd_, &client);
        // The room for both bevels in design pixels: the client height, less two border pixels and
        // the splitter. At 96 dpi a 190-pixel client gives 183, so the upper bevel can reach 153.
        const int designTotal = MulDiv(client.bottom, 96, scale_.Dpi()) - 2 - kSplitterHeight;
        const int top = static_cast<short>(HIWORD(lParam)) - dragOffset_;
        // The splitter's new top in design pixels, less the border pixel above the upper bevel.
        const int wanted = MulDiv(top, 96, scale_.Dpi()) - 1;
        // The inner max keeps the upper bound at or above the lower one when the panel is too
        // short for two 30-pixel frames, as std::clamp requires.
        bevel1Height_ = std::clamp(wanted, kMinFrameHeight,
                                   std::max(kMinFrameHeight, designTotal - kMinFrameHeight));
        InvalidateRect(hwnd_, nullptr, TRUE);
      }
      return 0;
    case WM_LBUTTONUP:
    // Losing capture also ends a drag. ReleaseCapture is called only on button-up; the
    // WM_CAPTURECHANGED it sends finds dragging_ already false.
    case WM_CAPTURECHANGED:
      if (dragging_) {
        dragging_ = false;
        if (msg == WM_LBUTTONUP) ReleaseCapture();
      }
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, msg, wParam, lParam);
}

}  // namespace qm::win32

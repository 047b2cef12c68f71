// The about box, laid out from the design's table of it.
#include "frontends/win32/about_box.h"

#include <algorithm>
#include <initializer_list>

#include "frontends/win32/window_class.h"
#include "frontends/win32/window_ids.h"
#include "platform/win32/wide.h"
#include "ui/design.h"

namespace qm::win32 {
namespace {

// The about box's design table. The RECTs below are in 96-dpi design pixels and are scaled where
// they are used.
constexpr const design::AboutBox& kBox = design::kAbout;
constexpr int kPanelHeight = kBox.panelHeight;
// Turns the design's left, top, width and height into a RECT's left, top, right and bottom.
constexpr RECT kBevel = {kBox.bevel.left, kBox.bevel.top, kBox.bevel.left + kBox.bevel.width,
                         kBox.bevel.top + kBox.bevel.height};
// Its top is measured from the panel's top, not from the client area's; Layout adds panelTop to
// it.
constexpr RECT kButton = {kBox.button.left, kBox.button.top,  // inside the panel
                          kBox.button.left + kBox.button.width,
                          kBox.button.top + kBox.button.height};

}  // namespace

bool AboutBox::Register() {
  // Must run before any AboutBox is built, since CreateWindowExW below names kVerFormClassW.
  return RegisterFaceClass(Proc, kVerFormClassW);
}

// The font comes first because the labels and the button take it. `this` is the creation
// parameter, so Proc binds the window to this object at WM_NCCREATE and sets hwnd_ before
// CreateWindowExW returns. The window starts hidden at 0,0; ShowModal centres it.
AboutBox::AboutBox(HWND owner, Scale scale) : owner_(owner), scale_(scale) {
  font_ = MakeFont(WindowFace(), scale(kFontPixels), false);
  hwnd_ = CreateWindowExW(0, kVerFormClassW, Wide(kBox.caption).c_str(),
                          WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, scale(kBox.width),
                          scale(kBox.height), owner, nullptr, GetModuleHandleW(nullptr), this);
  // Without a window no children are made, and ShowModal returns at once.
  if (hwnd_ == nullptr) return;
  // Each label is created with zero size and then sized to its text's extent in font_, so its size
  // follows the scaled font.
  auto label = [this](int left, int top, const char* text) {
    HWND l = CreateWindowExW(0, L"STATIC", Wide(text).c_str(),
                             WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, scale_(left),
                             scale_(top), 0, 0, hwnd_, nullptr, GetModuleHandleW(nullptr), nullptr);
    SendMessageW(l, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    HDC dc = GetDC(l);
    // Measuring needs font_ selected in the label's DC; the previous font is put back before the
    // DC is released.
    HGDIOBJ old = SelectObject(dc, font_);
    const std::wstring w = Wide(text);
    SIZE size = {};
    GetTextExtentPoint32W(dc, w.c_str(), static_cast<int>(w.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(l, dc);
    SetWindowPos(l, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
  };
  for (const design::AboutLabel& l : kBox.labels) label(l.left, l.top, l.text);
  // BS_OWNERDRAW sends WM_DRAWITEM to the box (drawn by DrawButton). With IDOK as its id, a click
  // or Enter arrives as WM_COMMAND IDOK. Its size and place come from Layout.
  ok_ = CreateWindowExW(0, L"BUTTON", Wide(kBox.buttonCaption).c_str(),
                        WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW | BS_DEFPUSHBUTTON, 0, 0,
                        0, 0, hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDOK)),
                        GetModuleHandleW(nullptr), nullptr);
  SendMessageW(ok_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  // Layout returns early while ok_ is null, so any WM_SIZE before this point placed nothing; the
  // button gets its place here.
  Layout();
}

AboutBox::~AboutBox() {
  if (hwnd_ != nullptr) {
    // With the pointer cleared, messages sent during DestroyWindow go to DefWindowProcW and no
    // longer reach this object through Proc.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
  if (font_ != nullptr) DeleteObject(font_);
}

// Centres the box on the owner's window rectangle, then clamps it into the work area of the
// owner's nearest monitor. min comes before max, so a box larger than the work area keeps its left
// and top edges on screen. Example: work area 0..1920 and a 600-wide box centred at left 1500 give
// min(1500, 1320) = 1320.
void AboutBox::CentreOverOwner() {
  RECT owner, box;
  GetWindowRect(owner_, &owner);
  GetWindowRect(hwnd_, &box);
  const int w = box.right - box.left;
  const int h = box.bottom - box.top;
  int left = (owner.left + owner.right) / 2 - w / 2;
  int top = (owner.top + owner.bottom) / 2 - h / 2;
  // Kept on the owner's screen, caption first.
  MONITORINFO mi = {};
  mi.cbSize = sizeof(mi);
  if (GetMonitorInfoW(MonitorFromWindow(owner_, MONITOR_DEFAULTTONEAREST), &mi)) {
    left = std::max(mi.rcWork.left, std::min<LONG>(left, mi.rcWork.right - w));
    top = std::max(mi.rcWork.top, std::min<LONG>(top, mi.rcWork.bottom - h));
  }
  SetWindowPos(hwnd_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void AboutBox::Layout() {
  // The panel keeps to the bottom across the whole width; the button keeps its place in it.
  if (ok_ == nullptr) return;
  RECT client;
  GetClientRect(hwnd_, &client);
  // The panel top follows the client bottom, so a resize moves the button along with the panel.
  const int panelTop = client.bottom - scale_(kPanelHeight);
  SetWindowPos(ok_, nullptr, scale_(kButton.left), panelTop + scale_(kButton.top),
               scale_(kButton.right - kButton.left), scale_(kButton.bottom - kButton.top),
               SWP_NOZORDER | SWP_NOACTIVATE);
  // The whole client area is erased, since Paint's panel edge and caption move with the bottom.
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void AboutBox::ShowModal(const std::function<bool()>& ended) {
  if (hwnd_ == nullptr) return;
  CentreOverOwner();
  // Modal: the main window takes no input until the box closes.
  const bool ownerWasEnabled = !EnableWindow(owner_, FALSE);
  ShowWindow(hwnd_, SW_SHOWNORMAL);
  SetFocus(ok_);
  MSG msg;
  // Ends when OK or closing sets done_, when `ended` reports the end of the program, or on WM_QUIT
  // or an error. `ended` is checked only between messages.
  while (!done_ && !ended()) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) {
      // 0 means WM_QUIT was taken from the queue. It is posted again so that the caller's loop
      // also sees it; -1, an error, just leaves the loop.
      if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    // Lets Tab and Enter work as in a dialog: Enter on the default push button gives IDOK.
    if (IsDialogMessageW(hwnd_, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // The owner first, so that it gets the activation back when the box goes.
  if (ownerWasEnabled) EnableWindow(owner_, TRUE);
  // Hidden, not destroyed: the window lives until the destructor.
  ShowWindow(hwnd_, SW_HIDE);
}

void AboutBox::Paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd_, &ps);
  RECT client;
  GetClientRect(hwnd_, &client);
  RECT bevel = {scale_(kBevel.left), scale_(kBevel.top), scale_(kBevel.right),
                scale_(kBevel.bottom)};
  DrawEdge(dc, &bevel, BDR_SUNKENOUTER, BF_RECT);
  // The full client width at the bottom, the same rectangle Layout places the button in.
  RECT panel = {0, client.bottom - scale_(kPanelHeight), client.right, client.bottom};
  DrawEdge(dc, &panel, BDR_RAISEDINNER, BF_RECT);
  // The panel's own caption, which the button covers at the design size.
  HGDIOBJ old = SelectObject(dc, font_);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  DrawTextW(dc, Wide(kBox.panelCaption).c_str(), -1, &panel,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, old);
  EndPaint(hwnd_, &ps);
}

// Centres the check mark, a gap and the caption as one group. At 96 dpi, with a 20-pixel caption
// inside 1..79: left = (1 + 79 - 36) / 2 = 22. A pushed button moves it all one pixel right and
// down.
void AboutBox::DrawButton(const DRAWITEMSTRUCT& item) const {
  // The OK kind of bitmap button: a green check mark beside "OK"; the thick frame of the default.
  HDC dc = item.hDC;
  RECT r = item.rcItem;
  const bool pushed = (item.itemState & ODS_SELECTED) != 0;
  // This one-pixel outer line is the default button's thicker border; the push frame is drawn
  // inside it.
  FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
  InflateRect(&r, -1, -1);
  DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
  const int shift = pushed ? 1 : 0;
  HGDIOBJ oldFont = SelectObject(dc, font_);
  const std::wstring caption = Wide(kBox.buttonCaption);
  const int length = static_cast<int>(caption.size());
  SIZE text = {};
  GetTextExtentPoint32W(dc, caption.c_str(), length, &text);
  const int mark = scale_(12);
  const int gap = scale_(4);
  const int left = (r.left + r.right - (mark + gap + text.cx)) / 2 + shift;
  const int middle = (r.top + r.bottom) / 2 + shift;
  // At least 2 pixels wide even where scale_(2) gives 1, below 96 dpi.
  HPEN pen = CreatePen(PS_SOLID, std::max(2, scale_(2)), RGB(0, 128, 0));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  // The stroke runs down a third of the mark, then up to its right end, 5/12 of the mark above the
  // middle.
  const POINT check[] = {{left, middle},
                         {left + mark * 4 / 12, middle + mark * 4 / 12},
                         {left + mark, middle - mark * 5 / 12}};
  Polyline(dc, check, 3);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  TextOutW(dc, left + mark + gap, middle - text.cy / 2, caption.c_str(), length);
  SelectObject(dc, oldFont);
  if ((item.itemState & ODS_FOCUS) != 0) {
    // The focus rectangle sits 4 scaled pixels inside the frame.
    InflateRect(&r, -scale_(4), -scale_(4));
    DrawFocusRect(dc, &r);
  }
}

LRESULT CALLBACK AboutBox::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // WM_NCCREATE carries the `this` given to CreateWindowExW. Messages that come before it find no
  // pointer and go to DefWindowProcW.
  if (msg == WM_NCCREATE) {
    auto* self = static_cast<AboutBox*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    // Set here so that Handle can use hwnd_ while creation is still under way.
    self->hwnd_ = hwnd;
  }
  auto* self = reinterpret_cast<AboutBox*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(hwnd, msg, wParam, lParam);
  return self->Handle(msg, wParam, lParam);
}

LRESULT AboutBox::Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_COMMAND:
      // Enter and the button give IDOK; Esc gives IDCANCEL, which this box has no button for.
      if (LOWORD(wParam) == IDOK) done_ = true;
      return 0;
    case WM_CLOSE:
      done_ = true;
      return 0;
    case WM_SIZE:
      Layout();
      return 0;
    case WM_PAINT:
      Paint();
      return 0;
    case WM_DRAWITEM:
      DrawButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      // TRUE tells Windows the item was drawn.
      return TRUE;
    case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      // The labels are drawn on the button-face colour, and the returned brush paints the rest of
      // each label.
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    default:
      break;
  }
  return DefWindowProcW(hwnd_, msg, wParam, lParam);
}

}  // namespace qm::win32

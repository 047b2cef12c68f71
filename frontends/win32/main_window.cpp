// The main window; its caption and menu come from the design's tables.
#include "frontends/win32/main_window.h"

#include <commctrl.h>

#include "frontends/win32/window_class.h"
#include "frontends/win32/window_ids.h"
#include "platform/win32/wide.h"
#include "ui/control_message.h"
#include "ui/design.h"

namespace qm::win32 {
namespace {

constexpr UINT_PTR kTimer1 = 1;

}  // namespace

bool MainWindow::Register() {
  return RegisterFaceClass(Proc, kMainClassW, LoadIconW(nullptr, IDI_APPLICATION));
}

MainWindow::MainWindow(TForm1& form, Scale scale, std::function<void(const std::string&)> onFailure)
    : form_(form), scale_(scale), calls_(form, std::move(onFailure)) {
  HMENU menu = BuildMenu();
  hwnd_ = CreateWindowExW(0, kMainClassW, kMainCaptionW, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                          scale(TForm1::kLeft), scale(TForm1::kTop), scale(TForm1::kWidth),
                          scale(form_.Height()), nullptr, menu, GetModuleHandleW(nullptr), this);
  if (hwnd_ == nullptr) {
    DestroyMenu(menu);
    return;
  }
  font_ = MakeFont(WindowFace(), scale(kFontPixels), false);
  panel_ = std::make_unique<SettingsPanel>(form_, hwnd_, kIdPanel1, scale);
  list_ = std::make_unique<ListBoxView>(form_.ListBox1, hwnd_, kIdListBox1, scale);
  // The bar's own height follows its font (20 pixels for this one at 96 dpi); the design's is
  // 19, so the window places and sizes it.
  status_ =
      CreateWindowExW(0, STATUSCLASSNAMEW, nullptr,
                      WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP | CCS_NORESIZE | CCS_NOPARENTALIGN, 0,
                      0, 0, 0, hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIdStatBar)),
                      GetModuleHandleW(nullptr), nullptr);
  SendMessageW(status_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  Layout();
  form_.SetView(this);
  TimerChanged();
}

MainWindow::~MainWindow() {
  form_.SetView(nullptr);
  if (hwnd_ == nullptr) return;
  if (timerActive_) KillTimer(hwnd_, kTimer1);
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
  DestroyWindow(hwnd_);
  list_.reset();
  panel_.reset();
  if (font_ != nullptr) DeleteObject(font_);
}

HMENU MainWindow::BuildMenu() {
  HMENU bar = CreateMenu();
  for (const design::Menu& m : design::kMenus) {
    HMENU menu = CreatePopupMenu();
    for (const design::MenuItem& item : m.items) {
      if (item.caption == nullptr) {
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      } else {
        AppendMenuW(menu, MF_STRING, CommandOf(item.name), Wide(item.caption).c_str());
      }
    }
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(menu), Wide(m.caption).c_str());
  }
  return bar;
}

void MainWindow::Layout() {
  if (hwnd_ == nullptr || !list_ || status_ == nullptr) return;
  RECT client;
  GetClientRect(hwnd_, &client);
  const int statusHeight = scale_(TStatusBar::kHeight);
  SetWindowPos(status_, nullptr, 0, std::max<LONG>(0, client.bottom - statusHeight), client.right,
               statusHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  // The parts take their height from the bar when they are set.
  int edges[TStatusBar::kPanels];
  int right = 0;
  for (int i = 0; i < TStatusBar::kPanels; ++i) {
    right += scale_(TStatusBar::kPanelWidths[i]);
    edges[i] = right;
  }
  SendMessageW(status_, SB_SETPARTS, TStatusBar::kPanels, reinterpret_cast<LPARAM>(edges));
  const int panelHeight = scale_(TForm1::kPanel1Height);
  SetWindowPos(panel_->Handle(), nullptr, 0, 0, client.right, panelHeight,
               SWP_NOZORDER | SWP_NOACTIVATE);
  // The list box fills what lies between the panel and the status bar, shown or not.
  SetWindowPos(list_->Handle(), nullptr, 0, panelHeight, client.right,
               std::max<LONG>(0, client.bottom - panelHeight - statusHeight),
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::LabelsChanged() {
  panel_->LabelsChanged();
}

void MainWindow::ListChanged(Change what, size_t first, size_t) {
  list_->ModelChanged(what, first);
}

void MainWindow::VisibilityChanged() {
  ShowWindow(hwnd_, form_.Visible() ? (shownOnce_ ? SW_SHOW : SW_SHOWNORMAL) : SW_HIDE);
  if (form_.Visible() && !shownOnce_) {
    shownOnce_ = true;
    UpdateWindow(hwnd_);
  }
}

void MainWindow::Flush() {
  if (list_) list_->Flush();
}

void MainWindow::StatusChanged(int part) {
  SendMessageW(status_, SB_SETTEXTW, static_cast<WPARAM>(part),
               reinterpret_cast<LPARAM>(Wide(form_.StatBar.Panel(part)).c_str()));
}

void MainWindow::HeightChanged() {
  RECT r;
  GetWindowRect(hwnd_, &r);
  SetWindowPos(hwnd_, nullptr, 0, 0, r.right - r.left, scale_(form_.Height()),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::CursorChanged() {
  // The hourglass is the application's: WM_SETCURSOR keeps it over every part of the window.
  SetCursor(LoadCursorW(nullptr, form_.Cursor() == TCursor::kHourGlass ? IDC_WAIT : IDC_ARROW));
}

void MainWindow::TimerChanged() {
  // The countdown starts when the timer goes from disabled to enabled, and only then.
  if (!form_.Timer1.Enabled()) {
    if (timerActive_) KillTimer(hwnd_, kTimer1);
    timerActive_ = false;
  } else if (!timerActive_) {
    timerActive_ = SetTimer(hwnd_, kTimer1, form_.Timer1.Interval, nullptr) != 0;
  }
}

LRESULT CALLBACK MainWindow::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->hwnd_ = hwnd;
  }
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(hwnd, msg, wParam, lParam);
  return self->Handle(msg, wParam, lParam);
}

LRESULT MainWindow::Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case kControlMessage: {
      const uintptr_t w = wParam;
      const intptr_t l = lParam;
      Dispatch([this, msg, w, l] { form_.ControlMessage(msg, w, l); });
      return 0;
    }
    case WM_COMMAND:
      if (lParam == 0) {  // a menu command
        for (const design::Menu& m : design::kMenus) {
          for (const design::MenuItem& item : m.items) {
            if (item.handler == nullptr || CommandOf(item.name) != LOWORD(wParam)) continue;
            Dispatch([this, handler = item.handler] { (form_.*handler)(); });
            return 0;
          }
        }
      }
      break;
    case WM_TIMER:
      if (wParam == kTimer1) {
        // One shot per arming; the run disarms the model, a deferred run re-arms it.
        KillTimer(hwnd_, kTimer1);
        timerActive_ = false;
        if (form_.Timer1.Enabled()) Dispatch([this] { form_.Timer1Timer(); });
        return 0;
      }
      break;
    case WM_CLOSE:
      // TForm1 decides: it closes now, or once the run in progress ends, and hides the window.
      Dispatch([this] { form_.Close(); });
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;  // logoff and shutdown are never held up
    case WM_ENDSESSION:
      // The session may end the process as soon as this returns: the window closes now, or,
      // with a run or pass under way (this may come in the middle of one), the log gets its
      // closing line now and the work stops at its next safe point.
      if (wParam != FALSE) Dispatch([this] { form_.EndSession(); });
      return 0;
    case WM_SIZE:
      Layout();
      return 0;
    case WM_SETCURSOR:
      if (form_.Cursor() == TCursor::kHourGlass) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        return TRUE;
      }
      break;
    case WM_MEASUREITEM: {
      auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (item->CtlType == ODT_LISTBOX) {
        item->itemHeight = static_cast<UINT>(scale_(design::kRowHeight));
        return TRUE;
      }
      break;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item->CtlType == ODT_LISTBOX && list_) {
        try {
          list_->Draw(*item);
        } catch (...) {
          // A line that cannot be drawn stays blank.
        }
        return TRUE;
      }
      break;
    }
    default:
      break;
  }
  return DefWindowProcW(hwnd_, msg, wParam, lParam);
}

}  // namespace qm::win32

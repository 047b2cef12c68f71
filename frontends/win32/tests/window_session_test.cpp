// A window session in the test's own process, over a fake file system: the automatic run that
// fails grows the window by 300 pixels, events in the middle of a pass (a close waits, a second
// deletion is refused, a listing armed meanwhile runs after it), Repaint against ProcessMessages,
// the hourglass, the menu, status bar and fonts, the layout at another DPI, and a listing of a
// million lines.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "base/calendar.h"
#include "forms/forms.h"
#include "frontends/win32/fonts.h"
#include "frontends/win32/tests/png_file.h"
#include "frontends/win32/tests/window_test_support.h"
#include "frontends/win32/win32_session.h"
#include "frontends/win32/window_ids.h"
#include "platform/clock.h"
#include "tests/fake_fs.h"
#include "ui/control_message.h"

namespace qm::win32::test {
namespace {

const char* const kRoot = "C:\\fake";

int Height(HWND w) {
  const RECT r = RectOf(w);
  return r.bottom - r.top;
}

std::wstring LineOf(HWND list, WPARAM i) {
  const LRESULT n = SendMessageW(list, LB_GETTEXTLEN, i, 0);
  if (n == LB_ERR) return L"<none>";
  std::wstring text(static_cast<size_t>(n) + 1, L'\0');
  SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(n));
  return text;
}

// A search that runs out of memory.
class ExhaustedFs : public qm::test::FakeFileSystem {
 public:
  ExhaustedFs() : FakeFileSystem(kRoot) {}
  bool ReadFolder(Handle, const std::function<void(FoundEntry&&)>&) override {
    throw std::bad_alloc();
  }
};

// Calls `onRemove` before each deletion (the pass is then in the middle of its work).
class HookedFs : public qm::test::FakeFileSystem {
 public:
  HookedFs() : FakeFileSystem(kRoot) {}
  std::function<void()> onRemove;
  int reads = 0;
  bool RemoveFile(Handle parent, const std::string& name) override {
    if (onRemove) onRemove();
    return FakeFileSystem::RemoveFile(parent, name);
  }
  bool ReadFolder(Handle h, const std::function<void(FoundEntry&&)>& sink) override {
    ++reads;
    return FakeFileSystem::ReadFolder(h, sink);
  }
};

class Win32Session : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(RegisterWindowClasses()); }
  Scale scale_ = InitDpi();
  SystemClock clock_;
};

TEST_F(Win32Session, FailedAutomaticRunStaysOpenThreeHundredPixelsTallerWithTheErrorLine) {
  ExhaustedFs fs;
  win32::Win32Session s({"PATH=C:\\fake", "DAYS=5"}, fs, clock_, scale_);
  ASSERT_TRUE(s.WindowCreated());
  s.Form().Timer1.Interval = 50;
  ASSERT_TRUE(s.Start());
  HWND main = s.Window().Handle();
  HWND list = GetDlgItem(main, kIdListBox1);
  EXPECT_EQ(Height(main), scale_(217));
  EXPECT_FALSE(IsWindowVisible(list));
  ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(list) != FALSE; }));
  EXPECT_EQ(Height(main), scale_(217 + 300));
  EXPECT_FALSE(s.Form().Closed());
  EXPECT_EQ(LineOf(list, 0), L"■ファイル検索処理でエラーが発生しました■");
  // A new listing from the menu is a whole automatic run again, which fails in its turn.
  SendMessageW(main, WM_COMMAND, kIdN1, 0);
  ASSERT_TRUE(WaitUntil([&] { return SendMessageW(list, LB_GETCOUNT, 0, 0) == 2; }));
  EXPECT_EQ(LineOf(list, 1), L"■ファイル検索処理でエラーが発生しました■");
  EXPECT_FALSE(s.Form().Closed());
  s.Form().Close();
  EXPECT_TRUE(s.Services().WindowClosed());
}

TEST_F(Win32Session, DuringAPassACloseWaitsForItsEndAndASecondDeletionIsRefused) {
  HookedFs fs;
  const uint32_t old = PackDos(CivilTime{2001, 1, 1, 0, 0, 0, 0});
  for (int i = 0; i < 5; ++i) fs.AddFile(fs.Root(), "old_" + std::to_string(i) + ".txt", old);
  win32::Win32Session s({"PATH=C:\\fake", "DAYS=5", "DEBUG=1"}, fs, clock_, scale_);
  ASSERT_TRUE(s.WindowCreated());
  ASSERT_TRUE(s.Start());
  HWND main = s.Window().Handle();
  s.Form().Timer1Timer();  // the listing, at once
  ASSERT_EQ(SendMessageW(GetDlgItem(main, kIdListBox1), LB_GETCOUNT, 0, 0), 6);

  int removals = 0;
  bool closedDuringPass = false;
  fs.onRemove = [&] {
    if (removals++ == 0) {
      PostMessageW(main, WM_CLOSE, 0, 0);
      PostMessageW(main, WM_COMMAND, kIdN2, 0);
      PostMessageW(main, kControlMessage, 9, 0);
    }
    closedDuringPass = closedDuringPass || s.Form().Closed();
    Sleep(20);  // so that the pass's event points really pump
  };
  SendMessageW(main, WM_COMMAND, kIdN2, 0);
  EXPECT_EQ(removals, 5);  // the refused second deletion removed nothing more
  EXPECT_EQ(fs.Removed().size(), 5u);
  EXPECT_FALSE(closedDuringPass);
  EXPECT_TRUE(s.Form().Closed());  // the close came once the pass had ended
  EXPECT_TRUE(s.Services().WindowClosed());
}

// Logoff and shutdown: the query is allowed; the end closes before the message returns (the
// process may end then), and a pass under way is stopped at its next entry.
TEST_F(Win32Session, TheSessionsEndClosesBeforeItReturnsAndStopsAPass) {
  {
    HookedFs fs;
    win32::Win32Session s({"PATH=C:\\fake", "DAYS=5"}, fs, clock_, scale_);
    ASSERT_TRUE(s.WindowCreated());
    ASSERT_TRUE(s.Start());
    HWND main = s.Window().Handle();
    EXPECT_EQ(SendMessageW(main, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
    SendMessageW(main, WM_ENDSESSION, FALSE, 0);  // cancelled by another program
    EXPECT_FALSE(s.Form().Closed());
    SendMessageW(main, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    EXPECT_TRUE(s.Form().Closed());  // during the countdown: closed, nothing searched
    EXPECT_EQ(fs.reads, 0);
  }
  HookedFs fs;
  const uint32_t old = PackDos(CivilTime{2001, 1, 1, 0, 0, 0, 0});
  for (int i = 0; i < 5; ++i) fs.AddFile(fs.Root(), "old_" + std::to_string(i) + ".txt", old);
  TempTree logFolder;
  const std::string log = logFolder.Path() + "\\run.log";
  win32::Win32Session s({"PATH=C:\\fake", "DAYS=5", "DEBUG=1", "LOGX=" + log}, fs, clock_, scale_);
  ASSERT_TRUE(s.WindowCreated());
  ASSERT_TRUE(s.Start());
  HWND main = s.Window().Handle();
  s.Form().Timer1Timer();
  int removals = 0;
  std::string lastWhenReturned;
  fs.onRemove = [&] {
    if (removals++ == 1) {
      SendMessageW(main, WM_ENDSESSION, TRUE, 0);
      // The process may end here: the closing line must already be in the log.
      const std::vector<std::string> lines = LogLines(log);
      lastWhenReturned = lines.empty() ? "<empty>" : lines.back();
    }
    Sleep(20);  // so that the pass's event points really pump
  };
  SendMessageW(main, WM_COMMAND, kIdN2, 0);
  EXPECT_EQ(removals, 2);  // stopped before its next entry
  EXPECT_TRUE(s.Form().Closed());
  EXPECT_EQ(lastWhenReturned, "Quillmoor削除終了しました");
  // Nothing the stopped pass still did follows it, and it is there once.
  const std::vector<std::string> lines = LogLines(log);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "Quillmoor削除終了しました");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Quillmoor削除終了しました"), 1);
}

TEST_F(Win32Session, ListingArmedDuringAPassRunsOnceThePassHasEnded) {
  HookedFs fs;
  const uint32_t old = PackDos(CivilTime{2001, 1, 1, 0, 0, 0, 0});
  for (int i = 0; i < 5; ++i) fs.AddFile(fs.Root(), "old_" + std::to_string(i) + ".txt", old);
  win32::Win32Session s({"PATH=C:\\fake", "DAYS=5", "DEBUG=1"}, fs, clock_, scale_);
  ASSERT_TRUE(s.Start());
  HWND main = s.Window().Handle();
  s.Form().Timer1Timer();
  ASSERT_EQ(fs.reads, 1);
  s.Form().Timer1.Interval = 10;
  int removals = 0;
  int readsDuringPass = 0;
  fs.onRemove = [&] {
    if (removals++ == 0) PostMessageW(main, WM_COMMAND, kIdN1, 0);
    readsDuringPass = std::max(readsDuringPass, fs.reads);
    Sleep(40);  // the timer falls due while the pass still works
  };
  SendMessageW(main, WM_COMMAND, kIdN2, 0);
  EXPECT_EQ(removals, 5);
  EXPECT_EQ(readsDuringPass, 1);  // no search while the pass ran
  EXPECT_EQ(fs.reads, 2);         // the deferred run followed at once
  EXPECT_FALSE(s.Form().Timer1.Enabled());
  s.Form().Close();
}

TEST_F(Win32Session, RepaintHandlesNoEventProcessMessagesDispatchesThem) {
  qm::test::FakeFileSystem fs(kRoot);
  win32::Win32Session s({"PATH=C:\\fake", "DAYS=5", "DEBUG=1"}, fs, clock_, scale_);
  ASSERT_TRUE(s.Start());
  HWND main = s.Window().Handle();
  PostMessageW(main, WM_COMMAND, kIdN1, 0);
  s.Services().Repaint();
  EXPECT_FALSE(s.Form().Timer1.Enabled());
  Sleep(20);
  s.Services().ProcessMessages();
  EXPECT_TRUE(s.Form().Timer1.Enabled());
  EXPECT_EQ(s.Form().Cursor(), TCursor::kHourGlass);
  s.Form().Close();
}

TEST_F(Win32Session, HourglassFromTheListingCommandToTheEndOfTheRun) {
  qm::test::FakeFileSystem fs(kRoot);
  win32::Win32Session s({"PATH=C:\\fake", "DAYS=5", "DEBUG=1"}, fs, clock_, scale_);
  ASSERT_TRUE(s.Start());
  HWND main = s.Window().Handle();
  HWND list = GetDlgItem(main, kIdListBox1);
  auto over = [&](HWND w) {
    return SendMessageW(w, WM_SETCURSOR, reinterpret_cast<WPARAM>(w),
                        MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  };
  const HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
  EXPECT_FALSE(over(main) != 0 && GetCursor() == wait);
  SendMessageW(main, WM_COMMAND, kIdN1, 0);
  // Over the window and over its controls alike.
  for (HWND w : {main, list, GetDlgItem(main, kIdStatBar)}) {
    SetCursor(nullptr);
    EXPECT_NE(over(w), 0);
    EXPECT_EQ(GetCursor(), wait);
  }
  s.Form().Timer1Timer();
  SetCursor(nullptr);
  over(list);
  EXPECT_NE(GetCursor(), wait);
  s.Form().Close();
}

TEST_F(Win32Session, MenuStatusBarAndFontsFollowTheDesign) {
  qm::test::FakeFileSystem fs(kRoot);
  win32::Win32Session s({"PATH=C:\\fake", "DAYS=5", "DEBUG=1"}, fs, clock_, scale_);
  ASSERT_TRUE(s.Start());
  HWND main = s.Window().Handle();
  HMENU bar = GetMenu(main);
  ASSERT_EQ(GetMenuItemCount(bar), 2);
  auto text = [](HMENU m, UINT pos) {
    wchar_t t[64] = {};
    GetMenuStringW(m, pos, t, 64, MF_BYPOSITION);
    return std::wstring(t);
  };
  EXPECT_EQ(text(bar, 0), L"ファイル(&F)");
  EXPECT_EQ(text(bar, 1), L"ヘルプ(&H)");
  HMENU file = GetSubMenu(bar, 0);
  ASSERT_EQ(GetMenuItemCount(file), 4);
  EXPECT_EQ(text(file, 0), L"リスト表示");
  EXPECT_EQ(GetMenuItemID(file, 0), kIdN1);
  EXPECT_EQ(text(file, 1), L"削除実行");
  EXPECT_EQ(GetMenuItemID(file, 1), kIdN2);
  EXPECT_NE(GetMenuState(file, 2, MF_BYPOSITION) & MF_SEPARATOR, 0u);
  EXPECT_EQ(text(file, 3), L"終了(&X)");
  EXPECT_EQ(GetMenuItemID(file, 3), kIdExit1);
  HMENU help = GetSubMenu(bar, 1);
  ASSERT_EQ(GetMenuItemCount(help), 1);
  EXPECT_EQ(text(help, 0), L"バージョン情報");
  EXPECT_EQ(GetMenuItemID(help, 0), kIdAbout1);

  HWND status = GetDlgItem(main, kIdStatBar);
  int edges[3] = {};
  ASSERT_EQ(SendMessageW(status, SB_GETPARTS, 3, reinterpret_cast<LPARAM>(edges)), 3);
  EXPECT_EQ(edges[0], scale_(250));
  EXPECT_EQ(edges[1], scale_(300));
  EXPECT_EQ(edges[2], scale_(350));
  s.Form().StatBar.SetPanel(1, "3秒");
  wchar_t shown[32] = {};
  SendMessageW(status, SB_GETTEXTW, 1, reinterpret_cast<LPARAM>(shown));
  EXPECT_STREQ(shown, L"3秒");

  // Every text of the design has glyphs in the chosen faces: no boxes.
  HDC dc = GetDC(main);
  for (const std::wstring& face : {WindowFace(), FixedFace()}) {
    HFONT font = MakeFont(face, 12, false);
    HGDIOBJ old = SelectObject(dc, font);
    const std::wstring sample = L"ディレクトリ手動操作で実行します○ｼﾐｭﾚｰﾄＱｕｉｌｌｍｏｏｒ";
    std::vector<WORD> glyphs(sample.size());
    GetGlyphIndicesW(dc, sample.c_str(), static_cast<int>(sample.size()), glyphs.data(),
                     GGI_MARK_NONEXISTING_GLYPHS);
    for (size_t i = 0; i < sample.size(); ++i) {
      EXPECT_NE(glyphs[i], 0xFFFF) << U(face) << " lacks " << U(sample.substr(i, 1));
    }
    SelectObject(dc, old);
    DeleteObject(font);
  }
  ReleaseDC(main, dc);
  s.Form().Close();
}

TEST_F(Win32Session, LayoutScalesWithTheScreensDpi) {
  qm::test::FakeFileSystem fs(kRoot);
  const Scale big(144);
  win32::Win32Session s({"PATH=C:\\fake", "DAYS=5", "DEBUG=1"}, fs, clock_, big);
  ASSERT_TRUE(s.Start());
  HWND main = s.Window().Handle();
  const RECT r = RectOf(main);
  EXPECT_EQ(r.left, 395);  // 394.5 and 178.5, rounded
  EXPECT_EQ(r.top, 179);
  EXPECT_EQ(r.right - r.left, 657);
  EXPECT_EQ(r.bottom - r.top, 537);
  RECT panel;
  GetWindowRect(GetDlgItem(main, kIdPanel1), &panel);
  EXPECT_EQ(panel.bottom - panel.top, 219);
  EXPECT_EQ(SendMessageW(GetDlgItem(main, kIdListBox1), LB_GETITEMHEIGHT, 0, 0), 18);
  s.Form().Close();
}

// The status bar is the design's 19 pixels high at the bottom and the list box fills what lies
// between it and the panel (430 x 147 at 96 dpi), at either DPI and after the window grows.
TEST_F(Win32Session, StatusBarAndListBoxKeepTheDesignsHeights) {
  for (const int dpi : {96, 144}) {
    SCOPED_TRACE(dpi);
    const Scale scale(dpi);
    qm::test::FakeFileSystem fs(kRoot);
    win32::Win32Session s({"PATH=C:\\fake", "DAYS=5", "DEBUG=1"}, fs, clock_, scale);
    ASSERT_TRUE(s.Start());
    HWND main = s.Window().Handle();
    HWND status = GetDlgItem(main, kIdStatBar);
    HWND list = GetDlgItem(main, kIdListBox1);
    auto check = [&] {
      RECT client;
      GetClientRect(main, &client);
      POINT bottom = {0, client.bottom};
      ClientToScreen(main, &bottom);
      const RECT bar = RectOf(status);
      const RECT box = RectOf(list);
      EXPECT_EQ(bar.bottom - bar.top, scale(TStatusBar::kHeight));
      EXPECT_EQ(bar.bottom, bottom.y);
      EXPECT_EQ(bar.right - bar.left, client.right);
      EXPECT_EQ(box.bottom, bar.top);
      EXPECT_EQ(box.bottom - box.top,
                client.bottom - scale(TForm1::kPanel1Height) - scale(TStatusBar::kHeight));
      // The parts span the bar's height inside its borders, so their texts show.
      RECT part = {};
      SendMessageW(status, SB_GETRECT, 0, reinterpret_cast<LPARAM>(&part));
      EXPECT_GT(part.bottom - part.top, scale(TStatusBar::kHeight) / 2);
      EXPECT_LE(part.bottom, bar.bottom - bar.top);
      return box;
    };
    const RECT box = check();
    if (dpi == 96) {
      EXPECT_EQ(box.right - box.left, 430);
      EXPECT_EQ(box.bottom - box.top, 147);
    }
    s.Form().StatBar.SetPanel(0, "検索処理中");
    s.Form().StatBar.SetPanel(1, "3秒");
    // Wholly on the screen (at 144 dpi its design place runs past a 1024-pixel screen's edge).
    SetWindowPos(main, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    RedrawWindow(main, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    WaitUntil([] { return false; }, 300ms);  // the window on the screen, painted
    EXPECT_TRUE(
        SaveWindowPng(main, ScreenshotDir(), L"status_bar_" + std::to_wstring(dpi) + L"dpi"));
    const RECT r = RectOf(main);
    SetWindowPos(main, nullptr, 0, 0, r.right - r.left, r.bottom - r.top + scale(300),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    check();
    s.Form().Close();
  }
}

// Dark pixels (text drawn dark on the light face colour) in a screen or memory DC's rectangle.
int DarkPixels(HDC dc, int left, int top, int width, int height) {
  int dark = 0;
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x) {
      const COLORREF c = GetPixel(dc, x, y);
      if (c != CLR_INVALID && GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128) ++dark;
    }
  }
  return dark;
}

// The bold labels show more ink than the same texts drawn regular, whether or not the face has
// a bold cut of its own.
TEST_F(Win32Session, BoldLabelsShowMoreInkThanRegularOnes) {
  qm::test::FakeFileSystem fs(kRoot);
  win32::Win32Session s({"PATH=C:\\fake", "DAYS=5", "DEBUG=1"}, fs, clock_, scale_);
  ASSERT_TRUE(s.Start());
  HWND main = s.Window().Handle();
  SetWindowPos(main, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  RedrawWindow(main, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  WaitUntil([] { return false; }, 300ms);
  HWND panel = GetDlgItem(main, kIdPanel1);
  for (const wchar_t* text : {L"基本動作", L"処理概要"}) {
    HWND label = FindWindowExW(panel, nullptr, L"STATIC", text);
    ASSERT_NE(label, nullptr) << U(text);
    const RECT r = RectOf(label);
    HDC screen = GetDC(nullptr);
    const int bold = DarkPixels(screen, r.left, r.top, r.right - r.left, r.bottom - r.top);
    ReleaseDC(nullptr, screen);

    HDC dc = CreateCompatibleDC(nullptr);
    HDC screenForBitmap = GetDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(screenForBitmap, 200, 50);
    ReleaseDC(nullptr, screenForBitmap);
    HGDIOBJ oldBmp = SelectObject(dc, bmp);
    const RECT all = {0, 0, 200, 50};
    FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
    HFONT font = MakeFont(WindowFace(), scale_(kFontPixels), false);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    TextOutW(dc, 0, 0, text, static_cast<int>(wcslen(text)));
    const int regular = DarkPixels(dc, 0, 0, 200, 50);
    SelectObject(dc, oldFont);
    DeleteObject(font);
    SelectObject(dc, oldBmp);
    DeleteObject(bmp);
    DeleteDC(dc);
    EXPECT_GT(regular, 0) << U(text);
    EXPECT_GT(bold, regular * 11 / 10) << U(text) << ": bold " << bold << ", regular " << regular;
  }
  s.Form().Close();
}

TEST_F(Win32Session, AMillionLinesAreCountedAndReadWithoutCopies) {
  qm::test::FakeFileSystem fs(kRoot);
  win32::Win32Session s({"PATH=C:\\fake", "DAYS=5", "DEBUG=1"}, fs, clock_, scale_);
  ASSERT_TRUE(s.Start());
  HWND list = GetDlgItem(s.Window().Handle(), kIdListBox1);
  constexpr size_t kLines = 1'000'000;
  LineStore lines;
  for (size_t i = 0; i < kLines; ++i) lines.push_back("line_" + std::to_string(i));
  const ULONGLONG start = GetTickCount64();
  s.Form().ListBox1.AddLines(std::move(lines));
  s.Form().ListBox1.SetTopIndex(kLines - 1);
  s.Services().Repaint();
  std::printf("a million lines shown in %llu ms\n", GetTickCount64() - start);
  EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), static_cast<LRESULT>(kLines));
  EXPECT_EQ(LineOf(list, kLines - 1), L"line_999999");
  s.Form().ListBox1.AppendToLine(kLines - 1, TListBox::kMark);
  EXPECT_EQ(LineOf(list, kLines - 1), L"line_999999○");
  EXPECT_EQ(LineOf(list, kLines), L"<none>");
  s.Form().Close();
}

}  // namespace
}  // namespace qm::win32::test

// quillmoor.exe as another program sees it: found with FindWindowW by class and caption, driven
// by the control message and by menu commands sent as WM_COMMAND, its list box read back, its
// about box and its refusal box found among the process's windows, and its run log read.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "frontends/win32/tests/png_file.h"
#include "frontends/win32/tests/window_test_support.h"
#include "frontends/win32/window_ids.h"
#include "ui/control_message.h"

namespace qm::win32::test {
namespace {

// Every test that ends the program expects the run log's last line to equal this exactly.
const char* const kClosingLine = "Quillmoor削除終了しました";

int Height(HWND w) {
  const RECT r = RectOf(w);
  return r.bottom - r.top;
}

// The window creates its list box with the id kIdListBox1, so the box is found as any outside
// program would find it.
HWND ListBoxOf(HWND main) {
  return GetDlgItem(main, kIdListBox1);
}

// Each line is read through LB_GETTEXTLEN and LB_GETTEXT, which the no-data list box answers from
// its model. A zero or error length gives an empty string, and the buffer is one longer for the
// terminator.
std::vector<std::wstring> ListLines(HWND list) {
  std::vector<std::wstring> lines;
  const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    const LRESULT n = SendMessageW(list, LB_GETTEXTLEN, i, 0);
    std::wstring text(n > 0 ? static_cast<size_t>(n) + 1 : 1, L'\0');
    if (n > 0) SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    lines.push_back(text);
  }
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  return all;
}

// Posted, not sent: the test goes on while the program handles the command, and it waits for the
// effect with WaitUntil.
void Command(HWND main, CommandId id) {
  PostMessageW(main, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

// A tree whose names hold "_" and Japanese characters; two old files, one new.
void FillTree(TempTree& t) {
  t.Folder("sub_dir");
  t.Folder("日本語フォルダ");
  t.File("old_file.txt", 2001);
  t.File("日本語フォルダ\\古いファイル_a.txt", 2002);
  t.File("sub_dir\\new_b.txt", 2099);
}

// Run with DEBUG=1. The window is found both through the shared constants and through the literal
// class and caption, so the constants must match what outside programs use.
TEST(Win32Window, FoundByClassAndCaptionControlMessageTogglesIgnoresAndCloses) {
  TempTree t;
  FillTree(t);
  const std::string log = t.Path() + "\\run.log";
  Program p("PATH=\"" + t.Path() + "\" DAYS=5 DEBUG=1 LOG=\"" + log + "\"");
  HWND main = p.WaitWindow(kMainClassW, kMainCaptionW);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(FindWindowW(L"TForm1", L"Quillmoor"), main);
  const RECT r = RectOf(main);
  EXPECT_EQ(r.left, 263);
  EXPECT_EQ(r.top, 119);
  EXPECT_EQ(r.right - r.left, 438);
  EXPECT_EQ(r.bottom - r.top, 358);  // the manual modes keep the designed height
  EXPECT_TRUE(IsWindowVisible(ListBoxOf(main)));

  // SendMessageW returns after the handler has run, so visibility can be checked at once.
  EXPECT_EQ(SendMessageW(main, kControlMessage, kControlToggle, 0), 0);
  EXPECT_FALSE(IsWindowVisible(main));
  // Hidden, it is still found and still answers.
  EXPECT_EQ(FindWindowW(L"TForm1", L"Quillmoor"), main);
  SendMessageW(main, kControlMessage, kControlToggle, 0);
  EXPECT_TRUE(IsWindowVisible(main));
  // Codes other than toggle and close leave the window shown and the program running.
  SendMessageW(main, kControlMessage, 9, 0);
  SendMessageW(main, kControlMessage, 0, 0);
  EXPECT_TRUE(IsWindowVisible(main));
  Sleep(200);
  EXPECT_TRUE(p.Running());

  // Posted, because handling it ends the process; the exit code and the log's last line are then
  // checked.
  PostMessageW(main, kControlMessage, kControlClose, 0);
  EXPECT_EQ(p.WaitExit(), 0);
  const std::vector<std::string> lines = LogLines(log);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), kClosingLine);
  EXPECT_TRUE(t.Exists("old_file.txt"));  // nothing was listed, nothing deleted
}

// The companion's exit codes as checked here: 2 for a missing or unknown argument, 1 when no
// window is found, 0 when the message went out.
TEST(Win32Window, CompanionCommandSendsByClassAndCaption) {
  const std::string ctl = ExeBeside(L"quillmoor-ctl.exe");
  auto run = [&](const std::string& arg) {
    Program c(arg, ctl);
    return c.WaitExit();
  };
  EXPECT_EQ(run(""), 2);
  EXPECT_EQ(run("bogus"), 2);
  EXPECT_EQ(run("show"), 1);  // no window yet

  TempTree t;
  FillTree(t);
  const std::string log = t.Path() + "\\run.log";
  Program p("PATH=\"" + t.Path() + "\" DAYS=5 DEBUG=2 LOG=\"" + log + "\"");
  HWND main = p.WaitWindow(kMainClassW, kMainCaptionW);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(run("show"), 0);
  // The effect is awaited rather than checked at once.
  EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(main); }));
  EXPECT_EQ(run("5"), 0);
  EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(main) != FALSE; }));
  EXPECT_EQ(run("9"), 0);
  EXPECT_EQ(run("close"), 0);
  EXPECT_EQ(p.WaitExit(), 0);
  EXPECT_EQ(LogLines(log).back(), kClosingLine);
}

// One manual mode: its DEBUG value, whether the old files are gone after the close, and a
// screenshot name, or null for none.
struct ManualCase {
  const char* debug;
  bool deletes;
  const wchar_t* screenshot;
};

class Win32WindowManual : public ::testing::TestWithParam<ManualCase> {};

TEST_P(Win32WindowManual, ListingShowsEveryEntryAndTheDeletionMarksItsLines) {
  const ManualCase c = GetParam();
  TempTree t;
  FillTree(t);
  const std::string log = t.Path() + "\\run.log";
  Program p("PATH=\"" + t.Path() + "\" DAYS=5 DEBUG=" + c.debug + " LOGX=\"" + log + "\"");
  HWND main = p.WaitWindow(kMainClassW, kMainCaptionW);
  ASSERT_NE(main, nullptr);
  HWND list = ListBoxOf(main);
  ASSERT_NE(list, nullptr);
  // The list stays empty until the first menu command fills it.
  EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 0);

  Command(main, kIdN1);
  // The root, two folders, three files and the log itself.
  ASSERT_TRUE(WaitUntil([&] { return SendMessageW(list, LB_GETCOUNT, 0, 0) == 7; }))
      << SendMessageW(list, LB_GETCOUNT, 0, 0);
  // Any line holding the substring counts, so the check does not depend on how a line is laid out.
  std::vector<std::wstring> lines = ListLines(list);
  ASSERT_EQ(lines.size(), 7u);
  std::wstring all;
  for (const auto& l : lines) all += l + L"\n";
  EXPECT_NE(all.find(L"old_file.txt"), std::wstring::npos) << U(all);
  EXPECT_NE(all.find(L"古いファイル_a.txt"), std::wstring::npos) << U(all);
  EXPECT_NE(all.find(L"日本語フォルダ"), std::wstring::npos) << U(all);
  // No line is marked before the deletion pass.
  EXPECT_EQ(all.find(L"○"), std::wstring::npos);
  if (c.screenshot != nullptr) {
    // The capture comes from the screen, so the window is brought forward and fully repainted
    // first; the sleep leaves time for painting.
    SetForegroundWindow(main);
    RedrawWindow(main, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Sleep(300);
    EXPECT_TRUE(SaveWindowPng(main, ScreenshotDir(), c.screenshot));
  }

  Command(main, kIdN2);
  // The last pass ends with the result listing in the detailed log: in the manual modes the
  // list box's lines with their marks.
  auto listed = [&] {
    for (const auto& l : LogLines(log)) {
      if (l.find("old_file.txt") != std::string::npos) return true;
    }
    return false;
  };
  // The listing's first appearance in the log is taken as the end of the pass; the log is joined
  // into the failure message.
  ASSERT_TRUE(WaitUntil(listed)) << Joined(LogLines(log));
  lines = ListLines(list);
  int marked = 0;
  for (const auto& l : lines) {
    if (l.find(L"old_file.txt") != std::wstring::npos ||
        l.find(L"古いファイル_a.txt") != std::wstring::npos) {
      EXPECT_NE(l.find(L"○"), std::wstring::npos) << U(l);
    }
    if (l.find(L"new_b.txt") != std::wstring::npos) {
      EXPECT_EQ(l.find(L"○"), std::wstring::npos) << U(l);
    }
    // Folders holding old files may be marked too, so the count has a lower bound only.
    marked += l.find(L"○") != std::wstring::npos;
  }
  EXPECT_GE(marked, 2);
  PostMessageW(main, kControlMessage, kControlClose, 0);
  EXPECT_EQ(p.WaitExit(), 0);
  // In mode "1" the marked files are deleted; in mode "2" they are only marked and stay.
  EXPECT_EQ(t.Exists("old_file.txt"), !c.deletes);
  EXPECT_EQ(t.Exists("日本語フォルダ\\古いファイル_a.txt"), !c.deletes);
  EXPECT_TRUE(t.Exists("sub_dir\\new_b.txt"));
  // The detailed log's result listing says the same: the old files' lines end in "○".
  int doneLines = 0;
  for (const auto& l : LogLines(log)) {
    if (l.find("old_file.txt") != std::string::npos ||
        l.find("古いファイル_a.txt") != std::string::npos) {
      EXPECT_TRUE(l.ends_with("○")) << l;
      ++doneLines;
    }
  }
  // Exactly the two old files are named in the log, each line ending in the mark.
  EXPECT_EQ(doneLines, 2);
  EXPECT_EQ(LogLines(log).back(), kClosingLine);
}

INSTANTIATE_TEST_SUITE_P(Modes, Win32WindowManual,
                         ::testing::Values(ManualCase{"1", true, L"main_window_listing"},
                                           ManualCase{"2", false, nullptr}));

// With no DEBUG the window has the shorter height, the list box is hidden, and the program exits
// by itself after deleting the old files and the folder that held one.
TEST(Win32Window, AutomaticModeShowsThePanelAloneAndClosesAfterTheRun) {
  TempTree t;
  FillTree(t);
  const std::string log = t.Path() + "\\run.log";
  Program p("PATH=\"" + t.Path() + "\" DAYS=5 LOG=\"" + log + "\"");
  HWND main = p.WaitWindow(kMainClassW, kMainCaptionW);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(Height(main), 217);
  EXPECT_FALSE(IsWindowVisible(ListBoxOf(main)));
  EXPECT_EQ(p.WaitExit(), 0);
  EXPECT_FALSE(t.Exists("old_file.txt"));
  EXPECT_FALSE(t.Exists("日本語フォルダ"));
  EXPECT_TRUE(t.Exists("sub_dir\\new_b.txt"));
  EXPECT_EQ(LogLines(log).back(), kClosingLine);
}

TEST(Win32Window, AboutBoxIsModalCentredAndClosedByEnterNotEsc) {
  TempTree t;
  const std::string log = t.Path() + "\\run.log";
  Program p("PATH=\"" + t.Path() + "\" DAYS=5 DEBUG=1 LOG=\"" + log + "\"");
  HWND main = p.WaitWindow(kMainClassW, kMainCaptionW);
  ASSERT_NE(main, nullptr);
  const wchar_t* caption = L"Quillmoorのバージョン情報";
  // Two left edges, to check that the box's centre follows the main window.
  for (int left : {263, 40}) {
    SetWindowPos(main, nullptr, left, 119, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    Command(main, kIdAbout1);
    HWND box = p.WaitWindow(kVerFormClassW, caption);
    ASSERT_NE(box, nullptr);
    const RECT b = RectOf(box);
    const RECT m = RectOf(main);
    EXPECT_EQ(b.right - b.left, 308);
    EXPECT_EQ(b.bottom - b.top, 160);
    // Centres are compared as sums of opposite edges; a difference of 2 is one pixel off centre.
    EXPECT_LE(std::abs((b.left + b.right) - (m.left + m.right)), 2);
    EXPECT_LE(std::abs((b.top + b.bottom) - (m.top + m.bottom)), 2);
    EXPECT_FALSE(IsWindowEnabled(main));  // modal
    std::wstring texts;
    for (HWND c = GetWindow(box, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
      texts += TextOf(c) + L"\n";
    }
    EXPECT_NE(texts.find(L"Ｑｕｉｌｌｍｏｏｒ\n"), std::wstring::npos) << U(texts);
    EXPECT_NE(texts.find(L"Version 0.3.9\n"), std::wstring::npos) << U(texts);
    HWND ok = GetDlgItem(box, IDOK);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(TextOf(ok), L"OK");
    if (left == 263) {
      Sleep(300);
      EXPECT_TRUE(SaveWindowPng(box, ScreenshotDir(), L"about_box"));
    }
    // The keys are posted to the OK button: Esc must leave the box open, Enter must close it, and
    // a box that is only hidden also counts as closed.
    PostMessageW(ok, WM_KEYDOWN, VK_ESCAPE, 0);
    Sleep(300);
    EXPECT_TRUE(IsWindowVisible(box)) << "Esc must not close the box";
    PostMessageW(ok, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_TRUE(WaitUntil([&] {
      return p.FindWindowOf(kVerFormClassW, caption) == nullptr ||
             !IsWindowVisible(p.FindWindowOf(kVerFormClassW, caption));
    }));
    // Closing the modal box enables the main window again.
    EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(main) != FALSE; }));
  }
  // The control message's close reaches the window while the box is open and ends everything.
  Command(main, kIdAbout1);
  ASSERT_NE(p.WaitWindow(kVerFormClassW, caption), nullptr);
  // Posted while the about box is open; the program must still exit with 0 and write its closing
  // line.
  PostMessageW(main, kControlMessage, kControlClose, 0);
  EXPECT_EQ(p.WaitExit(), 0);
  EXPECT_EQ(LogLines(log).back(), kClosingLine);
}

// A refused command line shows a standard dialog box with one OK button, an icon and the usage
// text; no main window is visible, and the exit code after OK is 0.
TEST(Win32Window, RefusedCommandLineShowsTheErrorBoxAndNoWindow) {
  Program p("/h");
  HWND box = p.WaitWindow(L"#32770", L"エラー");
  ASSERT_NE(box, nullptr);
  HWND main = p.FindWindowOf(kMainClassW, kMainCaptionW);
  EXPECT_TRUE(main == nullptr || !IsWindowVisible(main));
  int buttons = 0;
  bool icon = false;
  std::wstring texts;
  for (HWND c = GetWindow(box, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
    wchar_t cls[32];
    GetClassNameW(c, cls, 32);
    const LONG style = GetWindowLongW(c, GWL_STYLE);
    if (std::wstring(cls) == L"Button" && IsWindowVisible(c)) {
      ++buttons;
      EXPECT_EQ(TextOf(c), L"OK");
    }
    // SS_TYPEMASK is needed because the static type is a value held in the low bits, not a single
    // flag.
    if (std::wstring(cls) == L"Static" && (style & SS_TYPEMASK) == SS_ICON) icon = true;
    texts += TextOf(c) + L"\n";
  }
  EXPECT_EQ(buttons, 1);
  EXPECT_TRUE(icon);
  EXPECT_NE(texts.find(L"Usage PATH=filepath DAYS=DaysCount [DEBUG=0,1,2]"), std::wstring::npos)
      << U(texts);
  // A posted WM_COMMAND with IDOK acts as pressing the box's OK button.
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(p.WaitExit(), 0);
}

}  // namespace
}  // namespace qm::win32::test

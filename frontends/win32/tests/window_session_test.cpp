// A window session in the test's own process, over a fake file system: the automatic run that
// fails grows the window by 300 pixels, events in the middle of a pass (a close waits, a second
// deletion is refused), Repaint against ProcessMessages, and a listing of a million lines.
#include <gtest/gtest.h>
#include <windows.h>

#include <new>
#include <string>
#include <vector>

#include "frontends/win32/tests/window_test_support.h"
#include "frontends/win32/win32_session.h"
#include "frontends/win32/window_ids.h"
#include "platform/calendar.h"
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
  bool RemoveFile(Handle parent, const std::string& name) override {
    if (onRemove) onRemove();
    return FakeFileSystem::RemoveFile(parent, name);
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

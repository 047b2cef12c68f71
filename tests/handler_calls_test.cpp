// The form's handlers called from a window's event loop: what a handler throws stays out of the
// loop, and a run that a throw left half done ends the window with the log's closing line.
#include "ui/handler_calls.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/fake_clock.h"
#include "tests/fake_fs.h"
#include "tests/log_lines.h"
#include "tests/script_app.h"
#include "tests/temp_tree.h"

namespace qm {
namespace {

using test::FailingClock;
using test::LogLines;
using test::ScriptApp;

const CivilTime kNow{2026, 12, 11, 10, 0, 0, 0};
const char* const kClosingLine = "Quillmoor削除終了しました";

// A window over a fake tree holding one old file, its handler calls recording what they show.
struct Window {
  explicit Window(const std::string& debug)
      : form({"PATH=T", "DAYS=30", debug, "LOG=" + (logs / "run.log")}, app, fs, clock) {
    fs.AddFile(fs.Root(), "old", PackDos({2020, 1, 1, 0, 0, 0, 0}));
  }
  std::string LastLogLine() const { return LogLines(logs / "run.log").back(); }

  test::FakeFileSystem fs{"T"};
  test::TempTree logs;
  ScriptApp app;
  FailingClock clock{kNow};
  TForm1 form;
  std::vector<std::string> shown;
  HandlerCalls calls{form, [this](const std::string& what) { shown.push_back(what); }};
};

TEST(HandlerCalls, ThrowOutOfARunClosesTheWindowWithTheClosingLine) {
  for (const char* debug : {"DEBUG=0", "DEBUG=1"}) {
    SCOPED_TRACE(debug);
    Window w(debug);
    TForm1& form = w.form;
    HandlerCalls& calls = w.calls;
    ASSERT_TRUE(form.FormCreate());
    const bool manual = form.Settings.DebugLevel == 1;
    if (manual) {
      calls.Call([&] { form.N1Click(); });
      calls.Call([&] { form.Timer1Timer(); });
      ASSERT_FALSE(form.Busy());
    }
    // The run (or the deletion) asks the time first thing, and fails there.
    w.clock.armed = true;
    calls.Call([&] { manual ? form.N2Click() : form.Timer1Timer(); });
    EXPECT_TRUE(form.Closed());
    EXPECT_TRUE(w.app.mainClosed);
    EXPECT_TRUE(w.shown.empty());  // the window closes rather than show a box
    EXPECT_TRUE(w.fs.Removed().empty());
    EXPECT_EQ(w.LastLogLine(), kClosingLine);
  }
}

// A handler that throws while a run lets the window handle events is shown; the run goes on to
// its end. A throw with no run in progress is shown and the window stays.
TEST(HandlerCalls, ThrowBesideARunIsShownAndTheRunGoesOn) {
  Window w("DEBUG=1");
  TForm1& form = w.form;
  HandlerCalls& calls = w.calls;
  const std::vector<std::string>& shown = w.shown;
  ASSERT_TRUE(form.FormCreate());

  calls.Call([] { throw std::runtime_error("menu failed"); });
  EXPECT_EQ(shown, std::vector<std::string>{"menu failed"});
  EXPECT_FALSE(form.Closed());

  calls.Call([&] { form.N1Click(); });
  w.app.onProcess = [&](int call) {
    if (call == 1) calls.Call([] { throw std::runtime_error("during the run"); });
  };
  calls.Call([&] { form.Timer1Timer(); });
  EXPECT_EQ(shown, (std::vector<std::string>{"menu failed", "during the run"}));
  EXPECT_FALSE(form.Closed());
  EXPECT_FALSE(form.Busy());
  EXPECT_EQ(form.StatBar.Panel(0), "一連の処理が終了しました");
  EXPECT_EQ(form.ListBox1.Count(), form.EntryList.size());
  calls.Call([&] { form.Exit1Click(); });
  EXPECT_TRUE(form.Closed());
  EXPECT_EQ(w.LastLogLine(), kClosingLine);
}

}  // namespace
}  // namespace qm

// The console session. Status stages print as lines, list box lines print as they are added or
// marked, the message box goes to the error stream. In the manual modes commands are read
// whenever nothing is running, the three-second countdown included, as the window's menu works
// then; end of input closes once nothing is armed or running any more. Every handler runs
// guarded: nothing it throws leaves the loop, and the exit status stays 0.
#include "frontends/console/console_session.h"

#include <algorithm>

#include "platform/standard_streams.h"
#include "platform/text.h"
#include "ui/ver_form.h"

namespace qm {
namespace {

// Runs one handler of the form; what it throws ends there. False when it threw.
template <class Handler>
bool Guarded(Handler&& handler) noexcept {
  try {
    handler();
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

ConsoleSession::ConsoleSession(std::vector<std::string> params, FileSystem& fs, Clock& clock,
                               ConsoleInput& in, FILE* out, FILE* err, ConsoleRequests requests)
    : in_(in),
      out_(out),
      err_(err),
      requests_(requests),
      form_(std::move(params), *this, fs, clock) {}

int ConsoleSession::Run() {
  form_.SetObserver(this);
  bool created = false;
  if (!Guarded([&] { created = form_.FormCreate(); }) || !created) return 0;
  PrintSettings();
  inputOpen_ = form_.Settings.DebugLevel > 0;
  while (!form_.Closed()) {
    if (form_.Busy()) {
      // Out here no work runs: a handler that failed midway left it marked as running.
      Guarded([&] { form_.CloseAfterFailure(); });
      break;
    }
    HandleSignals();
    if (form_.Closed()) break;
    // Lines already read came in before the timer was seen due, so they go first.
    if (std::string line; input_.Take(line)) {
      HandleCommand(line);
    } else if (TimerDue()) {
      Guarded([&] { form_.Timer1Timer(); });
    } else if (form_.Timer1.Enabled() || inputOpen_) {
      if (!form_.Timer1.Enabled()) ShowPrompt();
      WaitForInput();
    } else {
      // Nothing armed and nobody left to give commands: in the manual modes the input has
      // ended; in automatic mode the run ended with an error and nobody is there to read it
      // (the error lines are on the screen and in the log). Either way the window closes.
      if (promptShown_) WriteText(out_, "\n");
      Guarded([&] { form_.Close(); });
    }
  }
  std::fflush(out_);
  return 0;
}

void ConsoleSession::ProcessMessages() {
  PrintStatus();
  HandleSignals();
  if (TimerDue()) Guarded([&] { form_.Timer1Timer(); });
}

void ConsoleSession::Repaint() {
  PrintStatus();
}

void ConsoleSession::ShowErrorBox(const std::string& text) {
  WriteText(err_, EscapeForConsole(text) + "\n");
}

void ConsoleSession::ShowAboutBox() {
  WriteText(out_, std::string(kVerProductName) + "\n" + kVerVersion + "\n" + kVerCopyright + "\n");
  std::fflush(out_);
}

void ConsoleSession::MainWindowClosed() {
  PrintStatus();
}

void ConsoleSession::ModelChanged(Change what, size_t first, size_t count) {
  switch (what) {
    case Change::kStatus:
      statusDirty_ = true;
      break;
    case Change::kListAdded:
      for (size_t i = first; i < first + count; ++i) PrintListLine(i);
      break;
    case Change::kListLine:
      PrintListLine(first);
      break;
    case Change::kTimer:
      if (form_.Timer1.Enabled()) timerDue_ = in_.SteadyMs() + form_.Timer1.Interval;
      break;
    default:
      break;
  }
}

// Names reach the terminal escaped as in the log, so none can drive it.
void ConsoleSession::PrintLine(std::string_view text) {
  WriteText(out_, EscapeForConsole(text) + "\n");
}

// The one place that reads the list box's lines.
void ConsoleSession::PrintListLine(size_t i) {
  PrintLine(form_.ListBox1.Line(i));
}

void ConsoleSession::PrintStatus() {
  if (!statusDirty_) return;
  statusDirty_ = false;
  PrintLine(form_.StatBar.Panel(0) + form_.StatBar.Panel(1));
  std::fflush(out_);
}

void ConsoleSession::PrintSettings() {
  std::string text = "Quillmoor\n ディレクトリ  " + EscapeForConsole(form_.DirectoryLbl.Caption()) +
                     "\n 指定日数  " + form_.DaysLbl.Caption() + "\n 計算後日付  " +
                     form_.DateLbl.Caption() + "\n " + form_.DebugMode.Caption() + "\n フォルダ  " +
                     form_.DirDelLbl.Caption() + "\n ログレベル  " + form_.LogLbl.Caption() +
                     "\n ログファイル  " + EscapeForConsole(form_.LogFileLbl.Caption()) + "\n";
  if (form_.Settings.DebugLevel > 0) {
    text +=
        "commands: 1|list = リスト表示, 2|delete = 削除実行, about = バージョン情報,"
        " x|exit = 終了(&X)\n";
  }
  WriteText(out_, text);
  std::fflush(out_);
}

void ConsoleSession::HandleSignals() {
  while (requests_.toggles != nullptr && toggles_ != *requests_.toggles) {
    ++toggles_;
    Guarded([&] { form_.ControlMessage(kControlMessage, kControlToggle, 0); });
  }
  while (requests_.closes != nullptr && closes_ != *requests_.closes) {
    ++closes_;
    Guarded([&] { form_.Close(); });
  }
}

bool ConsoleSession::TimerDue() {
  return form_.Timer1.Enabled() && in_.SteadyMs() >= timerDue_;
}

// Waits until input comes, the timer is due or 100 ms have passed, and takes what input there
// is. Signals are seen within the short timeout.
void ConsoleSession::WaitForInput() {
  int timeout = 100;
  if (form_.Timer1.Enabled()) {
    timeout = static_cast<int>(std::clamp<int64_t>(timerDue_ - in_.SteadyMs() + 1, 0, timeout));
  }
  chunk_.clear();
  if (in_.Wait(inputOpen_, timeout, chunk_) == ConsoleInput::Got::kEnded) {
    inputOpen_ = false;  // a line without its end is dropped
    input_.Clear();
  } else {
    input_.Add(chunk_);
  }
}

void ConsoleSession::ShowPrompt() {
  if (promptShown_) return;
  promptShown_ = true;
  WriteText(out_, "> ");
  std::fflush(out_);
}

// One menu command. Handled at once, also while the timer is armed: a deletion then works on
// the entry list as it stands, a second listing leaves the countdown as it is, and exit closes
// before the armed run comes.
void ConsoleSession::HandleCommand(const std::string& line) {
  promptShown_ = false;
  if (line == "1" || line == "list") {
    Guarded([&] { form_.N1Click(); });
  } else if (line == "2" || line == "delete") {
    Guarded([&] { form_.N2Click(); });
  } else if (line == "x" || line == "exit") {
    Guarded([&] { form_.Exit1Click(); });
  } else if (line == "about") {
    Guarded([&] { form_.About1Click(); });
  } else if (!line.empty()) {
    WriteText(out_, "unknown command: " + EscapeForConsole(line) + "\n");
  }
}

int RunSystemSession(const std::vector<std::string>& params, ConsoleInput& input,
                     ConsoleRequests requests) {
  SystemClock clock;
  try {
    ConsoleSession session(params, SystemFileSystem(), clock, input, stdout, stderr, requests);
    const int status = session.Run();
    // The process ends next: a tree of millions is not worth freeing node by node.
    session.Form().LeaveTreesToProcessEnd();
    return status;
  } catch (...) {
    // Only the setting up can throw here (out of memory); the exit status stays 0.
    return 0;
  }
}

}  // namespace qm

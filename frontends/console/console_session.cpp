// The console session. Status stages print as lines, list box lines print as they are added or
// marked, the message box goes to the error stream. In the manual modes commands are read
// whenever nothing is running, the three-second countdown included, as the window's menu works
// then; end of input closes once nothing is armed or running any more. Every handler runs
// through HandlerCalls: nothing it throws leaves the loop, and the exit status stays 0.
#include "frontends/console/console_session.h"

#include <algorithm>

#include "base/text.h"
#include "platform/standard_streams.h"
#include "ui/design.h"

namespace qm {
namespace {

// The menu commands as typed: each key stands for the command, in the order the help line
// lists them.
struct Command {
  const char* keys;  // "|" between the ones that mean the same
  void (TForm1::*handler)();
};
constexpr Command kCommands[] = {{"1|list", &TForm1::N1Click},
                                 {"2|delete", &TForm1::N2Click},
                                 {"about", &TForm1::About1Click},
                                 {"x|exit", &TForm1::Exit1Click}};

bool IsKey(std::string_view keys, std::string_view line) {
  while (!keys.empty()) {
    const size_t bar = keys.find('|');
    if (keys.substr(0, bar) == line) return true;
    keys = bar == std::string_view::npos ? std::string_view() : keys.substr(bar + 1);
  }
  return false;
}

}  // namespace

ConsoleSession::ConsoleSession(std::vector<std::string> params, FileSystem& fs, Clock& clock,
                               ConsoleInput& in, FILE* out, FILE* err, ConsoleRequests requests)
    : in_(in),
      out_(out),
      err_(err),
      requests_(requests),
      form_(std::move(params), *this, fs, clock),
      calls_(form_, [this](const std::string& what) { ShowErrorBox(what); }) {}

int ConsoleSession::Run() {
  form_.SetView(this);
  bool created = false;
  calls_.Call([&] { created = form_.FormCreate(); });
  if (!created) return 0;
  PrintSettings();
  inputOpen_ = form_.Settings.DebugLevel > 0;
  while (!form_.Closed()) {
    HandleSignals();
    if (form_.Closed()) break;
    // Lines already read came in before the timer was seen due, so they go first.
    if (std::string line; input_.Take(line)) {
      HandleCommand(line);
    } else if (TimerDue()) {
      calls_.Call([&] { form_.Timer1Timer(); });
    } else if (form_.Timer1.Enabled() || inputOpen_) {
      if (!form_.Timer1.Enabled()) ShowPrompt();
      WaitForInput();
    } else {
      // Nothing armed and nobody left to give commands: in the manual modes the input has
      // ended; in automatic mode the run ended with an error and nobody is there to read it
      // (the error lines are on the screen and in the log). Either way the window closes.
      if (promptShown_) WriteText(out_, "\n");
      calls_.Call([&] { form_.Close(); });
    }
  }
  std::fflush(out_);
  return 0;
}

void ConsoleSession::ProcessMessages() {
  PrintStatus();
  HandleSignals();
  if (TimerDue()) calls_.Call([&] { form_.Timer1Timer(); });
}

void ConsoleSession::Repaint() {
  PrintStatus();
}

void ConsoleSession::ShowErrorBox(const std::string& text) {
  WriteText(err_, EscapeForConsole(text) + "\n");
}

void ConsoleSession::ShowAboutBox() {
  std::string text;
  for (const design::AboutLabel& l : design::kAbout.labels) text += std::string(l.text) + "\n";
  WriteText(out_, text);
  std::fflush(out_);
}

void ConsoleSession::MainWindowClosed() {
  PrintStatus();
}

void ConsoleSession::StatusChanged(int) {
  statusDirty_ = true;
}

void ConsoleSession::ListChanged(Change what, size_t first, size_t count) {
  if (what == Change::kListAdded) {
    for (size_t i = first; i < first + count; ++i) PrintListLine(i);
  } else if (what == Change::kListLine) {
    PrintListLine(first);
  }
}

void ConsoleSession::TimerChanged() {
  if (form_.Timer1.Enabled()) timerDue_ = in_.SteadyMs() + form_.Timer1.Interval;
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

// The panel's labels that show a model, each after the label that names it.
void ConsoleSession::PrintSettings() {
  std::string text = std::string(design::kMainCaption) + "\n";
  for (const design::Label& l : design::kPanelLabels) {
    if (l.model == nullptr) continue;
    text += " ";
    if (l.heading != nullptr) text += std::string(design::LabelText(l.heading)) + "  ";
    text += EscapeForConsole((form_.*l.model).Caption()) + "\n";
  }
  if (form_.Settings.DebugLevel > 0) {
    text += "commands:";
    for (const Command& c : kCommands) {
      text += std::string(&c == kCommands ? " " : ", ") + c.keys + " = " +
              design::ItemOf(c.handler)->caption;
    }
    text += "\n";
  }
  WriteText(out_, text);
  std::fflush(out_);
}

void ConsoleSession::HandleSignals() {
  while (requests_.toggles != nullptr && toggles_ != *requests_.toggles) {
    ++toggles_;
    calls_.Call([&] { form_.ControlMessage(kControlMessage, kControlToggle, 0); });
  }
  while (requests_.closes != nullptr && closes_ != *requests_.closes) {
    ++closes_;
    calls_.Call([&] { form_.Close(); });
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
  if (line.empty()) return;
  for (const Command& c : kCommands) {
    if (!IsKey(c.keys, line)) continue;
    calls_.Call([this, &c] { (form_.*c.handler)(); });
    return;
  }
  WriteText(out_, "unknown command: " + EscapeForConsole(line) + "\n");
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

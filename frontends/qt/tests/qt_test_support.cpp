// Helpers of the Qt front end's tests.
#include "frontends/qt/tests/qt_test_support.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <ctime>

#include "frontends/qt/fonts.h"
#include "tests/log_lines.h"
#include "tests/temp_tree.h"

namespace qm::qt::test {

namespace {

// Holds the handler that was installed before DropSizeHintWarnings so that every other message
// still reaches it; null when there was none.
QtMessageHandler gPreviousHandler = nullptr;

// The offscreen platform warns whenever a window's size limits change; that says nothing here.
void DropSizeHintWarnings(QtMsgType type, const QMessageLogContext& context, const QString& msg) {
  if (msg.contains("does not support propagateSizeHints")) return;
  if (gPreviousHandler != nullptr) gPreviousHandler(type, context, msg);
}

}  // namespace

void PrepareApplication() {
  // Keeps the handler that qInstallMessageHandler returns, so that DropSizeHintWarnings can
  // forward everything it does not drop.
  gPreviousHandler = qInstallMessageHandler(DropSizeHintWarnings);
  // A test that closes the main window can still spin the event loop afterwards.
  QApplication::setQuitOnLastWindowClosed(false);
  InstallFontSubstitutions();
  QApplication::setFont(WindowFont());
}

Session::Session(std::vector<std::string> params, int timerMs, FileSystem* fs) {
  // A null fs selects SystemFileSystem(). The clock member is declared before qt, so it is already
  // built when the session receives it.
  qt = std::make_unique<QtSession>(std::move(params), fs != nullptr ? *fs : SystemFileSystem(),
                                   clock);
  qt->Form().Timer1.Interval = static_cast<uint32_t>(timerMs);
}

bool WaitForRunEnd(Session& s, int timeoutMs) {
  QElapsedTimer t;
  t.start();
  // A run is under way or armed until the timer is idle and the form is not busy.
  QTest::qWait(1);
  while (s.Form().Timer1.Enabled() || s.Form().Busy()) {
    // Gives up after timeoutMs with the run still going. With the 20000 default, that is about 20
    // s of polling every 5 ms.
    if (t.elapsed() > timeoutMs) return false;
    QTest::qWait(5);
  }
  // Handles the events posted as the run ended before the caller reads the window.
  QCoreApplication::processEvents();
  return true;
}

void Choose(MainWindow& w, const char* action) {
  auto* a = w.findChild<QAction*>(action);
  // An unknown name triggers nothing and reports nothing.
  if (a != nullptr) a->trigger();
}

QString Panel(MainWindow& w, int i) {
  return w.StatusBar().PanelLabel(i).text();
}

QString Row(MainWindow& w, int row) {
  QAbstractItemModel* m = w.ListBox().model();
  return m->data(m->index(row, 0)).toString();
}

int Rows(MainWindow& w) {
  return w.ListBox().model()->rowCount();
}

CivilTime LongAgo() {
  return CivilTime{2001, 2, 3, 4, 5, 6, 0};
}

CivilTime Now() {
  return LocalCivil(static_cast<int64_t>(std::time(nullptr)));
}

namespace {

QString ScreenshotDir() {
  QString dir = qEnvironmentVariable("QUILLMOOR_SCREENSHOT_DIR");
  // Without QUILLMOOR_SCREENSHOT_DIR, pictures go under the working directory.
  if (dir.isEmpty()) dir = QDir::currentPath() + "/screenshots";
  // An empty result means the folder could not be made; both savers then return false.
  return QDir().mkpath(dir) ? dir : QString();
}

}  // namespace

bool SaveScreenshot(QWidget& w, const QString& name) {
  const QString dir = ScreenshotDir();
  return !dir.isEmpty() && w.grab().toImage().save(dir + "/" + name + ".png");
}

bool SaveScreenScreenshot(const QString& name) {
  const QString dir = ScreenshotDir();
  QScreen* screen = QGuiApplication::primaryScreen();
  // Window id 0 grabs the whole screen. With no primary screen this returns false.
  return !dir.isEmpty() && screen != nullptr &&
         screen->grabWindow(0).toImage().save(dir + "/" + name + ".png");
}

std::string ReadLogUtf8(const std::string& path) {
  return qm::test::DecodeCp932(qm::test::ReadBytes(path));
}

}  // namespace qm::qt::test

// The main window; its caption and menu come from the design's tables.
#include "frontends/qt/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QVBoxLayout>

#include "frontends/qt/fonts.h"
#include "ui/design.h"

namespace qm::qt {

// calls_ takes the failure callback, so a handler that throws is reported rather than ending the
// program.
MainWindow::MainWindow(TForm1& form, std::function<void(const std::string&)> onFailure)
    : form_(form), calls_(form, std::move(onFailure)) {
  setObjectName("Form1");
  setWindowTitle(design::kMainCaption);
  setFont(WindowFont());
  BuildMenu();

  // All children hang off this client widget, which takes zero margins and spacing so the design's
  // pixel positions hold.
  auto* client = new QWidget(this);
  auto* column = new QVBoxLayout(client);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  panel_ = new SettingsPanel(form_, client);
  column->addWidget(panel_);
  // The list box fills what lies between the panel and the status bar, shown or not.
  auto* listArea = new QWidget(client);
  auto* listLayout = new QVBoxLayout(listArea);
  listLayout->setContentsMargins(0, 0, 0, 0);
  list_ = new ListBoxView(form_.ListBox1, listArea);
  list_->setObjectName("ListBox1");
  listLayout->addWidget(list_);
  // The stretch of 1 goes to the wrapper, so the panel and the status bar keep their own heights
  // and the wrapper takes the rest.
  column->addWidget(listArea, 1);
  status_ = new StatusBarView(form_.StatBar, client);
  status_->setObjectName("StatBar");
  column->addWidget(status_);
  setCentralWidget(client);

  // Single-shot: it fires once per start, and only TimerChanged starts it again. Timeouts
  // therefore never pile up while a handler runs.
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, [this] {
    // Enabled is checked again, since the form may have disabled the timer between the start and
    // the timeout.
    if (form_.Timer1.Enabled()) Dispatch([this] { form_.Timer1Timer(); });
  });

  move(TForm1::kLeft, TForm1::kTop);
  // The design's width includes the frame, so the frame's 8 pixels are taken off. The height of 0
  // is replaced at once by HeightChanged.
  resize(TForm1::kWidth - kDesignFrameWidth, 0);
  HeightChanged();
  // TimerChanged runs only after the window is registered as the form's view, so a timer the form
  // already enabled starts counting now.
  form_.SetView(this);
  TimerChanged();
}

MainWindow::~MainWindow() {
  // The window is detached first, so the form no longer calls into a window that is going away.
  form_.SetView(nullptr);
  // The override cursor is application-wide and stacked, so a wait cursor still set would outlive
  // the window.
  if (waitCursor_) QApplication::restoreOverrideCursor();
}

void MainWindow::BuildMenu() {
  for (const design::Menu& m : design::kMenus) {
    QMenu* menu = menuBar()->addMenu(QString::fromUtf8(m.caption));
    menu->setObjectName(m.name);
    for (const design::MenuItem& item : m.items) {
      // A null caption marks a separator entry of the design table.
      if (item.caption == nullptr) {
        menu->addSeparator()->setObjectName(item.name);
        continue;
      }
      QAction* a = menu->addAction(QString::fromUtf8(item.caption));
      a->setObjectName(item.name);
      connect(a, &QAction::triggered, this, [this, handler = item.handler] {
        TForm1& form = form_;
        // handler is a member-function pointer of TForm1, called on the form under Dispatch's
        // failure rule.
        Dispatch([&form, handler] { (form.*handler)(); });
      });
    }
  }
}

void MainWindow::LabelsChanged() {
  panel_->LabelsChanged();
}

void MainWindow::StatusChanged(int panel) {
  status_->PanelChanged(panel);
}

// The count is not needed: the view reads the lines from the model itself.
void MainWindow::ListChanged(Change what, size_t first, size_t) {
  list_->ModelChanged(what, first);
}

void MainWindow::VisibilityChanged() {
  setVisible(form_.Visible());
}

int MainWindow::DesignHeight() const {
  return height() - menuBar()->sizeHint().height() + kDesignFrameHeight;
}

// Example: design height 517 with a 20 px menu bar gives 517 − 46 + 20 = 491, and DesignHeight
// turns 491 back into 517.
void MainWindow::HeightChanged() {
  resize(width(), form_.Height() - kDesignFrameHeight + menuBar()->sizeHint().height());
}

void MainWindow::CursorChanged() {
  const bool wait = form_.Cursor() == TCursor::kHourGlass;
  // setOverrideCursor pushes onto a stack, so this guard keeps each set matched by exactly one
  // restore.
  if (wait == waitCursor_) return;
  waitCursor_ = wait;
  if (wait) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

void MainWindow::TimerChanged() {
  // The countdown starts when the timer goes from disabled to enabled, and only then.
  if (!form_.Timer1.Enabled()) {
    timer_.stop();
  } else if (!timer_.isActive()) {
    timer_.start(static_cast<int>(form_.Timer1.Interval));
  }
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // TForm1 decides: it closes now, or once the run in progress ends, and hides the window.
  event->ignore();
  Dispatch([this] { form_.Close(); });
}

}  // namespace qm::qt

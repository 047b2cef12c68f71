// The window on a real X server (an Xvfb of the test's own), in the test's process: where the
// about box stands and the window class it carries. Run bare, and with `--wm=openbox` (and
// `--dpi=N`) under a real window manager at that DPI.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "frontends/qt/tests/qt_test_support.h"
#include "frontends/qt/tests/x_server.h"
#include "tests/temp_tree.h"
// Last: Xlib's macros (None, Bool) clash with the names of gtest and Qt.
#include "frontends/qt/ctl/x11_control.h"

namespace qm::qt::test {
namespace {

// How the test was started: bare or with a window manager, at which DPI.
std::string gWindowManager = "none";
int gDpi = 96;

// A window's frame centre as the X server has it, in screen pixels: the outermost ancestor
// below the root is the window manager's frame (the window itself when there is none).
QPointF FrameCentre(Display* d, Window w) {
  Window top = w;
  for (;;) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(d, top, &root, &parent, &children, &count) == 0) break;
    if (children != nullptr) XFree(children);
    if (parent == root || parent == 0) break;
    top = parent;
  }
  XWindowAttributes a;
  XGetWindowAttributes(d, top, &a);
  const int border = a.border_width;
  return QPointF(a.x + (a.width + 2 * border) / 2.0, a.y + (a.height + 2 * border) / 2.0);
}

class XcbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr);
  }
  void TearDown() override {
    if (display_ != nullptr) XCloseDisplay(display_);
  }

  std::vector<std::string> Manual() { return {"PATH=" + tree_.Path(), "DAYS=1", "DEBUG=1"}; }

  // Runs `inside` while the about box opened from the menu is shown, then closes it.
  static void WithAboutBox(Session& s, const std::function<void(AboutBox&)>& inside) {
    QTimer::singleShot(0, [&s, inside] {
      AboutBox* box = s.qt->Services().OpenAboutBox();
      if (box == nullptr) return;
      if (QTest::qWaitForWindowExposed(box)) inside(*box);
      if (s.qt->Services().OpenAboutBox() != nullptr)
        box->findChild<QPushButton*>("BitBtn1")->click();
    });
    Choose(s.Window(), "About1");
  }

  Display* display_ = nullptr;
  qm::test::TempTree tree_;
};

// Each time it is shown, and as Qt and the X server (the window manager's frames) both see it.
TEST_F(XcbTest, AboutBoxFrameIsCentredOverTheMainWindowFrame) {
  Session s(Manual());
  ASSERT_TRUE(s.qt->Start());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&s.Window()));
  bool first = true;
  for (const QPoint& at : {QPoint(263, 119), QPoint(263, 119), QPoint(40, 30), QPoint(500, 300)}) {
    s.Window().move(at);
    QTest::qWait(100);
    QPoint box;
    QPointF boxOnScreen;
    QPointF mainOnScreen;
    bool shown = false;
    WithAboutBox(s, [&](AboutBox& b) {
      shown = true;
      // Whatever the window manager still does once the box is mapped, within a second.
      (void)QTest::qWaitFor(
          [&] {
            XSync(display_, False);
            const QPointF off = FrameCentre(display_, static_cast<Window>(b.winId())) -
                                FrameCentre(display_, static_cast<Window>(s.Window().winId()));
            return std::abs(off.x()) + std::abs(off.y()) <= 2.0;
          },
          1000);
      box = b.frameGeometry().center();
      XSync(display_, False);
      boxOnScreen = FrameCentre(display_, static_cast<Window>(b.winId()));
      mainOnScreen = FrameCentre(display_, static_cast<Window>(s.Window().winId()));
      if (first) {
        EXPECT_TRUE(SaveScreenScreenshot(QString::fromStdString(
            "about_box_over_main_" + gWindowManager + "_" + std::to_string(gDpi) + "dpi")));
      }
      first = false;
    });
    ASSERT_TRUE(shown);
    // Under a window manager Qt's idea of a newly framed window's frame can lag behind (the
    // extents come later); the X server's frames are the truth there.
    const QPoint main = s.Window().frameGeometry().center();
    if (gWindowManager == "none") {
      EXPECT_LE((box - main).manhattanLength(), 2)
          << "box centre " << box.x() << "," << box.y() << " main centre " << main.x() << ","
          << main.y();
    }
    const QPointF off = boxOnScreen - mainOnScreen;
    EXPECT_LE(std::abs(off.x()) + std::abs(off.y()), 2.0)
        << "on the screen: box frame centre " << boxOnScreen.x() << "," << boxOnScreen.y()
        << " main frame centre " << mainOnScreen.x() << "," << mainOnScreen.y();
  }
}

TEST_F(XcbTest, AboutBoxCarriesItsOwnWindowClass) {
  Session s(Manual());
  ASSERT_TRUE(s.qt->Start());
  std::string cls;
  std::string instance;
  WithAboutBox(s, [&](AboutBox& b) {
    cls = x11::WindowClass(display_, static_cast<Window>(b.winId()));
    instance = x11::WindowInstance(display_, static_cast<Window>(b.winId()));
  });
  EXPECT_EQ(cls, "TVerForm");
  EXPECT_EQ(instance, "TVerForm");
}

}  // namespace
}  // namespace qm::qt::test

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--wm=", 5) == 0) qm::qt::test::gWindowManager = argv[i] + 5;
    if (std::strncmp(argv[i], "--dpi=", 6) == 0) qm::qt::test::gDpi = std::atoi(argv[i] + 6);
  }
  qm::qt::test::XServer server(qm::qt::test::gDpi);
  if (server.Name().empty()) {
    std::fprintf(stderr, "Xvfb did not start\n");
    return 1;
  }
  std::unique_ptr<qm::qt::test::WindowManager> manager;
  if (qm::qt::test::gWindowManager == "openbox") {
    manager = std::make_unique<qm::qt::test::WindowManager>(server.Name());
    if (!manager->Running()) {
      std::fprintf(stderr, "openbox did not start\n");
      return 1;
    }
  } else if (qm::qt::test::gWindowManager != "none") {
    std::fprintf(stderr, "unknown window manager %s\n", qm::qt::test::gWindowManager.c_str());
    return 1;
  }
  setenv("DISPLAY", server.Name().c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  unsetenv("WAYLAND_DISPLAY");
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  qm::qt::test::PrepareApplication();
  return RUN_ALL_TESTS();
}

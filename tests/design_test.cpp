// The window's design tables hold together: every label model of TForm1 is shown once, each
// heading names a fixed label, every menu command reaches its own handler, and the about box
// carries the version CMake gives.
#include "ui/design.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace qm {
namespace {

TEST(Design, PanelShowsEachLabelModelOnceUnderItsHeading) {
  // Pointers to members have no order: they are counted.
  const std::vector<TLabel TForm1::*> models = {
      &TForm1::DirectoryLbl, &TForm1::DaysLbl, &TForm1::DateLbl,   &TForm1::DebugMode,
      &TForm1::DirDelLbl,    &TForm1::LogLbl,  &TForm1::LogFileLbl};
  std::vector<TLabel TForm1::*> shown;
  std::set<std::string> names;
  for (const design::Label& l : design::kPanelLabels) {
    SCOPED_TRACE(l.name);
    EXPECT_TRUE(names.insert(l.name).second) << "a name twice";
    if (l.model == nullptr) {
      EXPECT_NE(std::string(l.text), "") << "a fixed label without a text";
      EXPECT_EQ(l.heading, nullptr);
      continue;
    }
    shown.push_back(l.model);
    EXPECT_EQ(std::string(l.text), "");
    if (l.heading != nullptr) {
      EXPECT_NE(design::LabelText(l.heading), "");
    }
  }
  EXPECT_EQ(shown.size(), models.size());
  for (TLabel TForm1::*m : models) EXPECT_EQ(std::count(shown.begin(), shown.end(), m), 1);
}

TEST(Design, MenuCommandsEachReachTheirOwnHandler) {
  std::vector<void (TForm1::*)()> handlers;
  for (const design::Menu& m : design::kMenus) {
    for (const design::MenuItem& i : m.items) {
      SCOPED_TRACE(i.name);
      EXPECT_EQ(i.caption == nullptr, i.handler == nullptr);  // a separator has neither
      if (i.handler == nullptr) continue;
      EXPECT_EQ(std::count(handlers.begin(), handlers.end(), i.handler), 0);
      handlers.push_back(i.handler);
      EXPECT_EQ(design::ItemOf(i.handler), &i);
    }
  }
  EXPECT_EQ(handlers.size(), 4u);
}

TEST(Design, AboutBoxShowsTheBuildsVersion) {
  EXPECT_EQ(std::string(design::kAbout.labels[1].text),
            std::string("Version ") + QUILLMOOR_VERSION);
}

}  // namespace
}  // namespace qm

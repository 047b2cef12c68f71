// The recording pass host; see the header.
#include "tests/pass_harness.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/native_path.h"
#include "tree/entry_list.h"
#include "tree/file_info.h"

namespace qm::test {

// Any debug level other than 1 or 2, including negative ones, gives the automatic mode.
PassHarness::PassHarness(FileSystem& fileSystem, int32_t debugLevel)
    : fs(fileSystem),
      mode(debugLevel == 1   ? PassMode::kManual
           : debugLevel == 2 ? PassMode::kSimulation
                             : PassMode::kAutomatic) {}

// Clears the entries before rebuilding the tree they point into. ASSERT_TRUE returns from this
// void method on failure, so a failed build or fill leaves the entry list empty and the list box
// as it was.
void PassHarness::Scan(const std::string& root) {
  targetDir = root;
  entries.clear();
  ASSERT_TRUE(tree.BuildTree(root, kCutoff, fs, clock, workers));
  ASSERT_TRUE(tree.FillEntryList(entries));
  listBox.Clear();
  // In the automatic mode the list box stays empty. In the manual modes it gets one numbered line
  // per entry, so MarkLine and ScrollTo indexes line up with entry indexes.
  if (mode != PassMode::kAutomatic) {
    for (size_t i = 0; i < entries.size(); ++i) listBox.Add(Numbered("L", i));
  }
}

void PassHarness::RunBoth(TDateTime start) {
  DeleteFiles(start);
  RemoveFolders(start);
}

size_t PassHarness::Index(const std::string& rel) const {
  // For example, targetDir "T" and rel "mid/stuck" give "T", separator, "mid", separator, "stuck".
  // Native only swaps '/' for the system's separator.
  const std::string want = rel.empty() ? targetDir : targetDir + kPathSeparator + Native(rel);
  for (size_t i = 0; i < entries.size(); ++i) {
    if (PathOf(entries, i) == want) return i;
  }
  // The failure does not stop the test, and the 0 returned makes At() hand back the first entry,
  // the root.
  ADD_FAILURE() << "no entry " << want;
  return 0;
}

void PassHarness::ReportStage(const char* text, TDateTime start) {
  statBar.SetPanel(0, text);
  statBar.SetPanel(1, ElapsedText(clock.Now(), start));
  // Reads the text back through the status bar, so the line holds what the panels hold.
  reported.push_back(statBar.Panel(0) + statBar.Panel(1));
  ++repaints;
}

void PassHarness::MarkLine(size_t i) {
  listBox.AppendToLine(i, "○");
}

void PassHarness::ScrollTo(size_t i) {
  listBox.SetTopIndex(i);
}

bool PassHarness::EventPoint() {
  // The handler runs before probe and before stop is read, so a stop set here ends the work at
  // this same point. That point is still recorded in processed.
  if (onEvent) onEvent();
  processed.push_back(probe());
  return !stop;
}

void PassHarness::WalkEnded(PassKind kind) {
  walksEnded.push_back(kind);
  reported.push_back(kWalkEnded);
  // The walk's end is recorded before the throw, so reported and walksEnded show it even when it
  // fails.
  if (walkEndFails) throw std::runtime_error("the work at the walk's end failed");
}

// Every exception is swallowed to keep the noexcept promise. If Add succeeds and push_back throws,
// the list box has the line but reported does not.
void PassHarness::Failed(const char* text) noexcept {
  try {
    listBox.Add(text);
    reported.push_back(text);
  } catch (...) {
  }
}

}  // namespace qm::test

// The fan-out of model changes to a front end's view.
#include "ui/form_view.h"

namespace qm {

// Hands each model change to exactly one view method; the label, timer, visibility, height and
// cursor changes drop `first` and `count`, and a value outside these cases calls nothing.
void ViewFanOut::ModelChanged(Change what, size_t first, size_t count) {
  switch (what) {
    case Change::kLabel:
      view_.LabelsChanged();
      break;
    case Change::kStatus:
      // For a status change, `first` carries the panel number.
      view_.StatusChanged(static_cast<int>(first));
      break;
    case Change::kListAdded:
    case Change::kListLine:
    case Change::kListCleared:
    case Change::kListTop:
    case Change::kListVisible:
      // All five list changes share this call, so the view tells them apart by `what`.
      view_.ListChanged(what, first, count);
      break;
    case Change::kTimer:
      view_.TimerChanged();
      break;
    case Change::kFormVisible:
      view_.VisibilityChanged();
      break;
    case Change::kFormHeight:
      view_.HeightChanged();
      break;
    case Change::kCursor:
      view_.CursorChanged();
      break;
  }
}

}  // namespace qm

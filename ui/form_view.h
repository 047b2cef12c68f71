// What a front end shows of TForm1, told to it change by change: the one fan-out of the models'
// changes, so that no front end switches over them itself. Each front end implements it.
#pragma once

#include <cstddef>

#include "forms/component.h"

namespace qm {

class FormView {
 public:
  virtual ~FormView() = default;
  // A label's caption changed.
  virtual void LabelsChanged() = 0;
  // Status bar panel `panel` changed.
  virtual void StatusChanged(int panel) = 0;
  // The list box changed: `what` is one of the kList changes, with its lines.
  virtual void ListChanged(Change what, size_t first, size_t count) = 0;
  // Timer1 was enabled or disabled.
  virtual void TimerChanged() = 0;
  // The window was shown or hidden.
  virtual void VisibilityChanged() = 0;
  virtual void HeightChanged() = 0;
  // The application-wide cursor changed.
  virtual void CursorChanged() = 0;
};

// Hands each model change to the view's method for it.
class ViewFanOut final : public ModelObserver {
 public:
  explicit ViewFanOut(FormView& view) : view_(view) {}
  void ModelChanged(Change what, size_t first, size_t count) override;

 private:
  FormView& view_;
};

}  // namespace qm

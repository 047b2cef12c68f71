// The settings panel, laid out from the design's table of labels.
#include "frontends/qt/settings_panel.h"

#include <QColor>
#include <QPalette>
#include <QVBoxLayout>

#include "frontends/qt/fonts.h"

namespace qm::qt {
namespace {

// The starting heights of the upper and lower bevels, and the splitter handle's thickness.
constexpr int kBevel1Height = 64;
constexpr int kSplitterWidth = 5;
constexpr int kBevel2Height = 75;
// Neither side of the splitter can be dragged below this.
constexpr int kSplitterMinSize = 30;

QFrame* MakeBevel(const char* name, QWidget* parent) {
  auto* bevel = new QFrame(parent);
  bevel->setObjectName(name);
  bevel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  bevel->setLineWidth(1);
  // Combined with non-collapsible children, this minimum is where a drag stops.
  bevel->setMinimumHeight(kSplitterMinSize);
  return bevel;
}

}  // namespace

SettingsPanel::SettingsPanel(const TForm1& form, QWidget* parent) : QFrame(parent) {
  setObjectName("Panel1");
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setLineWidth(1);
  setFixedHeight(TForm1::kPanel1Height);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter->setObjectName("Splitter1");
  splitter->setHandleWidth(kSplitterWidth);
  // Without this, a drag could collapse a bevel to zero height.
  splitter->setChildrenCollapsible(false);
  splitter->addWidget(MakeBevel("Bevel1", splitter));
  splitter->addWidget(MakeBevel("Bevel2", splitter));
  splitter->setSizes({kBevel1Height, kBevel2Height});
  // Handle 0 comes before the first widget and is never shown, so handle 1 is the border between
  // the bevels.
  splitter->handle(1)->setCursor(Qt::SizeVerCursor);
  // The lower frame takes what the window gives; the splitter alone moves the border.
  splitter->setStretchFactor(0, 0);
  splitter->setStretchFactor(1, 1);
  layout->addWidget(splitter);

  for (const design::Label& l : design::kPanelLabels) {
    QLabel* label = AddLabel(l.name, l.left, l.top, QString::fromUtf8(l.text));
    if (l.font != design::Font::kRegular) label->setFont(LabelFont(l.font));
    if (l.font == design::Font::kMode) {
      QPalette palette = label->palette();
      palette.setColor(QPalette::WindowText,
                       QColor(design::kModeColor.r, design::kModeColor.g, design::kModeColor.b));
      label->setPalette(palette);
    }
    // Pointers into the form are kept, so the form must outlive the panel. Labels without a model
    // keep their fixed caption.
    if (l.model != nullptr) modelLabels_.emplace_back(&(form.*l.model), label);
  }
  // Fills the tracked labels with the form's captions as they stand now.
  LabelsChanged();
}

QLabel* SettingsPanel::AddLabel(const char* name, int left, int top, const QString& text) {
  auto* label = new QLabel(text, this);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  // Labels sit at absolute positions outside the layout, so adjustSize sizes them and raise keeps
  // them above the splitter drawn beneath.
  label->move(left, top);
  label->adjustSize();
  label->raise();
  return label;
}

void SettingsPanel::LabelsChanged() {
  for (auto& [model, label] : modelLabels_) {
    const QString text = QString::fromUtf8(model->Caption());
    // Unchanged captions are skipped, to avoid a resize per call.
    if (label->text() == text) continue;
    label->setText(text);
    // A label outside any layout does not resize to fit new text by itself.
    label->adjustSize();
  }
}

}  // namespace qm::qt

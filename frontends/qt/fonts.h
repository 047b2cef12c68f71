// The fonts of the window design (design.h: one for the window, a fixed-pitch one for the list
// box), resolved to the IPA Gothic fonts, which fontconfig would not pick for those names.
#pragma once

#include <QFont>

#include "ui/design.h"

namespace qm::qt {

// Maps the design's family names to the IPA fonts; safe to call more than once.
void InstallFontSubstitutions();
// The window font, 12 px regular.
QFont WindowFont();
// A label's font of the design.
QFont LabelFont(design::Font font);
// The list box's fixed-pitch font, 12 px regular, or smaller where a whole line of the font (its
// descent with the underscore included) would not fit in a row of `rowPixels`.
QFont FixedFont(int rowPixels);

}  // namespace qm::qt

// The window's two design fonts ("ＭＳ Ｐゴシック", and "ＭＳ ゴシック" for the list box) or, where
// Windows lacks them, the nearest Japanese face it has; and the design's 96-dpi pixels on this
// screen.
#pragma once

#include <windows.h>

#include <string>

#include "ui/design.h"

namespace qm::win32 {

// Lengths of the 96-dpi design in this screen's pixels.
class Scale {
 public:
  explicit Scale(int dpi = 96) : dpi_(dpi) {}
  int operator()(int designPixels) const { return MulDiv(designPixels, dpi_, 96); }
  int Dpi() const { return dpi_; }

 private:
  int dpi_;
};

// Declares the process DPI-aware (the system's DPI) and returns the screen's scale.
Scale InitDpi();

inline constexpr int kFontPixels = design::kFontPixels;

// The face for the window's texts: the design's, else one that holds Japanese (never boxes).
const std::wstring& WindowFace();
// The fixed-pitch face for the list box, chosen the same way.
const std::wstring& FixedFace();

// A font with a character height of `pixels` screen pixels; `crisp` draws it unsmoothed.
HFONT MakeFont(const std::wstring& face, int pixels, bool bold, bool crisp = false);
// The fixed font, `pixels` high or smaller, so that a whole line of it (the descent with the
// underscore included) fits a row of `rowPixels`; drawn unsmoothed, as a bitmap font is.
HFONT MakeFixedFont(int pixels, int rowPixels);
// Dark pixels of `text` drawn in `font`, black on white.
int InkOf(HFONT font, const std::wstring& text);
// Whether `bold` shows as bold: a face without a bold cut of its own may be emboldened by
// nothing at small sizes (Wine adds no ink at 12 pixels), and is then drawn twice, a pixel apart.
bool NeedsOverstrike(HFONT regular, HFONT bold);

// Whether the font draws any ink for the underscore: some faces' hinting drops the thin stroke
// at small sizes, and "a_b" would read as "a b".
bool DrawsUnderscore(HFONT font);

}  // namespace qm::win32

// Font choice: the design's faces when installed, else the first of the usual Japanese faces of
// Windows (and of Linux, for Wine), else any Shift_JIS face; vertical "@" faces never.
#include "frontends/win32/fonts.h"

#include <algorithm>
#include <initializer_list>
#include <set>

#include "platform/win32/wide.h"

namespace qm::win32 {
namespace {

// `all` holds every horizontal face name found. The other two hold the first Shift_JIS face, and
// the first fixed-pitch Shift_JIS face, in enumeration order; they stay empty when there is none.
struct InstalledFaces {
  std::set<std::wstring> all;
  std::wstring anyJapanese;
  std::wstring anyJapaneseFixed;
};

// Returning 1 keeps the enumeration going. With DEFAULT_CHARSET a face can come once per character
// set, and the set keeps a single copy.
int CALLBACK CollectFace(const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM data) {
  auto* faces = reinterpret_cast<InstalledFaces*>(data);
  const std::wstring face = lf->lfFaceName;
  if (face.empty() || face[0] == L'@') return 1;
  faces->all.insert(face);
  if (lf->lfCharSet == SHIFTJIS_CHARSET) {
    if (faces->anyJapanese.empty()) faces->anyJapanese = face;
    // The low two bits of lfPitchAndFamily hold the pitch.
    if (faces->anyJapaneseFixed.empty() && (lf->lfPitchAndFamily & 3) == FIXED_PITCH) {
      faces->anyJapaneseFixed = face;
    }
  }
  return 1;
}

const InstalledFaces& Installed() {
  // Enumerated once, on first use (the static's initialisation is thread-safe), so faces installed
  // later are not seen.
  static const InstalledFaces faces = [] {
    InstalledFaces f;
    HDC dc = GetDC(nullptr);
    LOGFONTW query = {};
    query.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExW(dc, &query, CollectFace, reinterpret_cast<LPARAM>(&f), 0);
    ReleaseDC(nullptr, dc);
    return f;
  }();
  return faces;
}

// Returns the first installed face of `preferred`, else `last`, else any Japanese face. Example:
// with "MS PGothic" missing and "Meiryo UI" present, the result is "Meiryo UI".
std::wstring Choose(std::initializer_list<const wchar_t*> preferred, const std::wstring& last) {
  const InstalledFaces& faces = Installed();
  for (const wchar_t* face : preferred) {
    if (faces.all.count(face) != 0) return face;
  }
  if (!last.empty()) return last;
  if (!faces.anyJapanese.empty()) return faces.anyJapanese;
  // Nothing Japanese is installed; the font mapper picks by the Shift_JIS character set.
  return *preferred.begin();
}

}  // namespace

Scale InitDpi() {
  // Called before LOGPIXELSY is read, so the DC reports the system DPI and not the 96 that
  // DPI-unaware processes are shown.
  SetProcessDPIAware();
  HDC dc = GetDC(nullptr);
  const int dpi = dc != nullptr ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
  if (dc != nullptr) ReleaseDC(nullptr, dc);
  // A missing DC or a non-positive value falls back to 96. At 144 dpi, Scale(144)(12) is 18.
  return Scale(dpi > 0 ? dpi : 96);
}

const std::wstring& WindowFace() {
  // The Wide temporary lives until the end of the full expression, so its c_str stays valid while
  // Choose runs. The design's face comes first, so it wins when installed.
  static const std::wstring face =
      Choose({Wide(design::kWindowFontFamily).c_str(), L"MS PGothic", L"Meiryo UI", L"Meiryo",
              L"Yu Gothic UI", L"MS UI Gothic", L"IPAPGothic", L"IPA Pゴシック", L"IPAGothic",
              L"IPAゴシック", L"Noto Sans CJK JP", L"VL PGothic", L"TakaoPGothic"},
             {});
  return face;
}

const std::wstring& FixedFace() {
  static const std::wstring face =
      Choose({Wide(design::kFixedFontFamily).c_str(), L"MS Gothic", L"BIZ UDGothic", L"IPAGothic",
              L"IPAゴシック", L"Noto Sans Mono CJK JP", L"VL Gothic", L"TakaoGothic"},
             Installed().anyJapaneseFixed);
  return face;
}

HFONT MakeFont(const std::wstring& face, int pixels, bool bold, bool crisp) {
  LOGFONTW lf = {};
  lf.lfHeight = -pixels;  // negative: the character height, as the design gives it
  lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  // Shift_JIS leads the font mapper to a Japanese face when `face` is not installed. The caller
  // owns the returned font.
  lf.lfCharSet = SHIFTJIS_CHARSET;
  lf.lfQuality = crisp ? NONANTIALIASED_QUALITY : DEFAULT_QUALITY;
  lf.lfPitchAndFamily = DEFAULT_PITCH | FF_MODERN;
  lstrcpynW(lf.lfFaceName, face.c_str(), LF_FACESIZE);
  return CreateFontIndirectW(&lf);
}

// Tries sizes from `pixels` downward and keeps the first whose lowest ink fits `rowPixels`; if
// none does, the 2-pixel attempt is returned. Each earlier attempt is deleted first, so the caller
// owns the only font left.
HFONT MakeFixedFont(int pixels, int rowPixels) {
  HDC dc = GetDC(nullptr);
  HFONT font = nullptr;
  for (int size = pixels; size > 1; --size) {
    if (font != nullptr) DeleteObject(font);
    font = MakeFont(FixedFace(), size, false, true);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW tm = {};
    GetTextMetricsW(dc, &tm);
    // The lowest ink of the underscore and the descenders, which some faces draw below their
    // declared descent.
    LONG bottom = tm.tmHeight;
    // The identity matrix in 16.16 fixed point: each FIXED is {fraction, whole}, so {0, 1} is 1.0.
    // GetGlyphOutlineW requires a matrix.
    const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    for (wchar_t c : std::wstring(L"_gjpqy")) {
      GLYPHMETRICS gm = {};
      if (GetGlyphOutlineW(dc, c, GGO_METRICS, &gm, 0, nullptr, &identity) != GDI_ERROR) {
        // The glyph's bottom measured from the cell top: ascent, minus the black box's top above
        // the baseline, plus its height. Ascent 10, origin y 2 and box height 5 give 13.
        bottom = std::max<LONG>(
            bottom, tm.tmAscent - gm.gmptGlyphOrigin.y + static_cast<LONG>(gm.gmBlackBoxY));
      }
    }
    SelectObject(dc, old);
    if (bottom <= rowPixels) break;
  }
  ReleaseDC(nullptr, dc);
  return font;
}

// Draws "_" black on white into a screen-compatible bitmap twice the widest character and the cell
// height, at least 8x8. Then it looks for any pixel that is not white and stops at the first.
bool DrawsUnderscore(HFONT font) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  TEXTMETRICW tm = {};
  HGDIOBJ oldFont = SelectObject(dc, font);
  GetTextMetricsW(dc, &tm);
  const int w = std::max<int>(8, tm.tmMaxCharWidth * 2);
  const int h = std::max<int>(8, tm.tmHeight * 2);
  HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
  HGDIOBJ oldBmp = SelectObject(dc, bmp);
  RECT all = {0, 0, w, h};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  TextOutW(dc, 0, 0, L"_", 1);
  bool ink = false;
  for (int y = 0; y < h && !ink; ++y) {
    for (int x = 0; x < w && !ink; ++x) ink = GetPixel(dc, x, y) != RGB(255, 255, 255);
  }
  SelectObject(dc, oldBmp);
  SelectObject(dc, oldFont);
  DeleteObject(bmp);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return ink;
}

// Counts the pixels darker than mid grey (R+G+B below 384) in a fixed 256x64 area. Text beyond it
// is not counted, and smoothed edges count only when darker than half.
int InkOf(HFONT font, const std::wstring& text) {
  constexpr int kWidth = 256;
  constexpr int kHeight = 64;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, kWidth, kHeight);
  ReleaseDC(nullptr, screen);
  HGDIOBJ oldBmp = SelectObject(dc, bmp);
  const RECT all = {0, 0, kWidth, kHeight};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  TextOutW(dc, 0, 0, text.c_str(), static_cast<int>(text.size()));
  int ink = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const COLORREF c = GetPixel(dc, x, y);
      if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128) ++ink;
    }
  }
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBmp);
  DeleteObject(bmp);
  DeleteDC(dc);
  return ink;
}

bool NeedsOverstrike(HFONT regular, HFONT bold) {
  // A real bold adds a good deal more than a tenth to the strokes of these characters.
  std::wstring sample;  // the bold labels' texts
  for (const design::Label& l : design::kPanelLabels) {
    if (l.font == design::Font::kBold) sample += Wide(l.text);
  }
  const int plain = InkOf(regular, sample);
  // Integer form of "bold ink is at most 110% of the regular ink". With 400 regular pixels, a bold
  // of 440 gives 4400 <= 4400 and needs overstriking; 441 does not.
  return InkOf(bold, sample) * 10 <= plain * 11;
}

}  // namespace qm::win32

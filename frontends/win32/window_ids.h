// What another program (and the window tests) needs to find and drive the native window: the
// class names and caption (design.h's, as wide strings) and the menu command numbers, which
// arrive as WM_COMMAND.
#pragma once

#include <cstddef>

#include "ui/design.h"

namespace qm::win32 {

// An ASCII text of the design as a wide string, made when compiling.
template <size_t N>
struct WideAscii {
  explicit consteval WideAscii(const char (&s)[N]) {
    for (size_t i = 0; i < N; ++i) {
      if (static_cast<unsigned char>(s[i]) > 0x7f) throw "not ASCII";
      text[i] = static_cast<wchar_t>(s[i]);
    }
  }
  wchar_t text[N] = {};
};

inline constexpr WideAscii kMainClassWide(design::kMainClass);
inline constexpr WideAscii kMainCaptionWide(design::kMainCaption);
inline constexpr WideAscii kAboutClassWide(design::kAboutClass);
inline constexpr const wchar_t* kMainClassW = kMainClassWide.text;
inline constexpr const wchar_t* kMainCaptionW = kMainCaptionWide.text;
inline constexpr const wchar_t* kVerFormClassW = kAboutClassWide.text;

// The menu's commands are numbered from kIdN1 in the design's order, separators skipped.
enum CommandId : unsigned {
  kIdN1 = 101,      // N1
  kIdN2 = 102,      // N2
  kIdExit1 = 103,   // Exit1
  kIdAbout1 = 104,  // About1
};

// The number of the menu command named `name` (0 for none).
constexpr unsigned CommandOf(const char* name) {
  unsigned id = kIdN1;
  for (const design::Menu& m : design::kMenus) {
    for (const design::MenuItem& i : m.items) {
      if (i.caption == nullptr) continue;
      if (std::string_view(i.name) == name) return id;
      ++id;
    }
  }
  return 0;
}
static_assert(CommandOf("N1") == kIdN1 && CommandOf("N2") == kIdN2 &&
              CommandOf("Exit1") == kIdExit1 && CommandOf("About1") == kIdAbout1);

// Child window numbers of the main window.
enum ChildId : int {
  kIdPanel1 = 201,
  kIdListBox1 = 202,
  kIdStatBar = 203,
};

}  // namespace qm::win32

// The window's design as data, the one home of what the windows show: the captions and classes,
// the settings panel's labels, the menu, the about box, the error box's title, the fonts and the
// list box's row. Every front end lays its controls out by looping over these tables.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "ui/form1.h"
#include "ui/version.h"

namespace qm::design {

// The main window and the about box, as another program finds them.
inline constexpr char kMainCaption[] = "Quillmoor";
inline constexpr char kMainClass[] = "TForm1";
inline constexpr char kAboutClass[] = "TVerForm";
inline constexpr char kErrorTitle[] = "エラー";

// The two design faces: the window's, and the fixed-pitch one of the list box.
inline constexpr char kWindowFontFamily[] = "ＭＳ Ｐゴシック";
inline constexpr char kFixedFontFamily[] = "ＭＳ ゴシック";
inline constexpr int kFontPixels = 12;
inline constexpr int kModeFontPixels = 15;
// The list box's row: its font shrinks until a whole line fits.
inline constexpr int kRowHeight = 12;

struct Rgb {
  int r, g, b;
};

enum class Font {
  kRegular,  // the window font
  kBold,     // the window font, bold: the panel's headings
  kMode,     // 15 px bold maroon: the mode line
};
inline constexpr Rgb kModeColor{128, 0, 0};

// A label of the settings panel: a fixed caption, or the place of one of TForm1's label models.
struct Label {
  const char* name;
  int left, top;
  const char* text;  // empty for a model's label
  Font font;
  TLabel TForm1::*model;  // what it shows, or nullptr
  const char* heading;    // for a model: the name of the fixed label that names it, or nullptr
};

// In the design's creation order, which is the order the controls stack in.
inline constexpr Label kPanelLabels[] = {
    {"Label2", 21, 18, "ディレクトリ", Font::kRegular, nullptr, nullptr},
    {"DirectoryLbl", 83, 18, "", Font::kRegular, &TForm1::DirectoryLbl, "Label2"},
    {"Label3", 22, 33, "指定日数", Font::kRegular, nullptr, nullptr},
    {"DaysLbl", 90, 33, "", Font::kRegular, &TForm1::DaysLbl, "Label3"},
    {"Label4", 23, 47, "計算後日付", Font::kRegular, nullptr, nullptr},
    {"DateLbl", 91, 48, "", Font::kRegular, &TForm1::DateLbl, "Label4"},
    {"Label7", 5, 5, "基本動作", Font::kBold, nullptr, nullptr},
    {"Label5", 6, 75, "処理概要", Font::kBold, nullptr, nullptr},
    {"DebugMode", 22, 89, "", Font::kMode, &TForm1::DebugMode, nullptr},
    {"Label8", 15, 109, "フォルダ", Font::kRegular, nullptr, nullptr},
    {"DirDelLbl", 61, 110, "", Font::kRegular, &TForm1::DirDelLbl, "Label8"},
    {"Label1", 186, 108, "ログレベル", Font::kRegular, nullptr, nullptr},
    {"LogLbl", 250, 107, "", Font::kRegular, &TForm1::LogLbl, "Label1"},
    {"Label6", 186, 122, "ログファイル", Font::kRegular, nullptr, nullptr},
    {"LogFileLbl", 250, 121, "", Font::kRegular, &TForm1::LogFileLbl, "Label6"},
};

// The fixed caption of the panel label named `name` ("" for none).
constexpr std::string_view LabelText(std::string_view name) {
  for (const Label& l : kPanelLabels) {
    if (name == l.name) return l.text;
  }
  return {};
}

// A menu command, or a separator (no caption, no handler).
struct MenuItem {
  const char* name;
  const char* caption;  // with its access letter after "&"
  void (TForm1::*handler)();
};

struct Menu {
  const char* name;
  const char* caption;
  std::span<const MenuItem> items;
};

inline constexpr MenuItem kFileItems[] = {
    {"N1", "リスト表示", &TForm1::N1Click},
    {"N2", "削除実行", &TForm1::N2Click},
    {"N3", nullptr, nullptr},
    {"Exit1", "終了(&X)", &TForm1::Exit1Click},
};
inline constexpr MenuItem kHelpItems[] = {
    {"About1", "バージョン情報", &TForm1::About1Click},
};
inline constexpr Menu kMenus[] = {
    {"File1", "ファイル(&F)", kFileItems},
    {"Help1", "ヘルプ(&H)", kHelpItems},
};

// The menu command whose handler is `handler` (nullptr for none).
constexpr const MenuItem* ItemOf(void (TForm1::*handler)()) {
  for (const Menu& m : kMenus) {
    for (const MenuItem& i : m.items) {
      if (i.handler == handler) return &i;
    }
  }
  return nullptr;
}

struct Place {
  int left, top, width, height;
};

struct AboutLabel {
  const char* name;
  int left, top;
  const char* text;
};

// The about box (TVerForm): the frame's size and its client area's, a lowered bevel around
// the texts, and a raised panel along the bottom holding the OK button.
struct AboutBox {
  const char* caption;
  int width, height;              // the frame
  int clientWidth, clientHeight;  // inside it
  Place bevel;
  int panelHeight;
  const char* panelCaption;  // covered by the button at the design size
  Place button;              // inside the panel
  const char* buttonCaption;
  AboutLabel labels[3];
};

inline constexpr AboutBox kAbout = {
    .caption = "Quillmoorのバージョン情報",
    .width = 308,
    .height = 160,
    .clientWidth = 300,
    .clientHeight = 133,
    .bevel = {9, 9, 278, 65},
    .panelHeight = 51,
    .panelCaption = "Panel1",
    .button = {107, 10, 99, 31},
    .buttonCaption = "OK",
    .labels = {{"Label1", 113, 16, "Ｑｕｉｌｌｍｏｏｒ"},
               {"Label2", 111, 34, "Version " QUILLMOOR_VERSION},
               {"Label3", 54, 51, "Copyright (C) Quillmoor developers"}},
};

}  // namespace qm::design

// What another program (and the window tests) needs to find and drive the native window: the
// class names and the menu command numbers, which arrive as WM_COMMAND.
#pragma once

namespace qm::win32 {

inline constexpr const wchar_t* kMainClassW = L"TForm1";
inline constexpr const wchar_t* kMainCaptionW = L"Quillmoor";
inline constexpr const wchar_t* kVerFormClassW = L"TVerForm";

enum CommandId : unsigned {
  kIdN1 = 101,      // リスト表示
  kIdN2 = 102,      // 削除実行
  kIdExit1 = 103,   // 終了(&X)
  kIdAbout1 = 104,  // バージョン情報
};

// Child window numbers of the main window.
enum ChildId : int {
  kIdPanel1 = 201,
  kIdListBox1 = 202,
  kIdStatBar = 203,
};

}  // namespace qm::win32

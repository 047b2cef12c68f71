// Registering the window classes of the program's windows: a button-face background and the
// arrow cursor, as every form of the program has.
#pragma once

#include <windows.h>

namespace qm::win32 {

// True when the class is registered now or was before (a second session in one process).
inline bool RegisterFaceClass(WNDPROC proc, const wchar_t* name, HICON icon = nullptr) {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hIcon = icon;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = name;
  return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace qm::win32

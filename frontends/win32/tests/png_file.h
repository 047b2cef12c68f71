// Screenshots for the window tests: a window's place on the screen written as a PNG file.
#pragma once

#include <windows.h>

#include <string>

namespace qm::win32::test {

// Captures the window's outer rectangle from the screen into `dir`\`name`.png; false on failure.
bool SaveWindowPng(HWND window, const std::wstring& dir, const std::wstring& name);

}  // namespace qm::win32::test

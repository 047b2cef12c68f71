// The native Win32 window as the program's front end; the Windows entry falls back to the
// console where no window can be used.
#pragma once

#include <string>
#include <vector>

namespace qm {

// Runs the program in its window; returns the exit status (always 0). `noWindow` is set, and
// nothing has run, when the process has no interactive window station (a service, a task run
// whether the user is logged on or not) or the window cannot be made.
int RunWin32Frontend(const std::vector<std::string>& params, bool& noWindow);

// For the console fallback of a windowed program: standard streams that lead nowhere are
// joined to the console of the process that started this one, when there is one.
void UseParentConsole();

}  // namespace qm

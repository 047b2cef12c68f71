// The console program and the window: the window is a program of its own (it needs Qt, which a
// server does without), and the console program hands the run over to it when a display may be
// there. The window program decides the rest as before (no usable display: the console).
#pragma once

namespace qm {

// Whether QUILLMOOR_CONSOLE asks for the console (set, not empty, not "0").
bool ConsoleForced();

// Replaces this process with the window program, passing `argv` untouched, when a display may
// be there (DISPLAY, WAYLAND_DISPLAY or an explicit QT_QPA_PLATFORM) and the window program is
// found: beside this program (a build tree) or in ../lib/quillmoor/ (installed). Returns
// only when it does not hand over; the caller then runs the console.
void HandOverToWindow(char** argv);

}  // namespace qm

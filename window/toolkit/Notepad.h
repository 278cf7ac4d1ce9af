// SPDX-License-Identifier: MIT
// Starting Notepad on Windows (Notepad_win.cpp, built for Windows only). Plain C++ without Qt,
// so that this Windows-only call is compiled and checked on its own, also where no Qt for
// Windows is at hand.
#pragma once

#include <filesystem>

namespace velmora {

// Starts "c:\Windows\notepad.exe" with the path of `file` as its whole, unquoted parameter
// string, as Notepad takes it; `ownerWindow` is the HWND of the window asking (or null).
// Returns whether Windows started it.
bool StartNotepad(void* ownerWindow, const std::filesystem::path& file);

}  // namespace velmora

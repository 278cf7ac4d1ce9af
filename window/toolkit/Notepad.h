// SPDX-License-Identifier: MIT
// Starting Notepad on Windows. Plain C++ without Qt, so that this Windows-only call is
// compiled and checked on its own, also where no Qt for Windows is at hand.
#pragma once

#include <filesystem>

namespace velmora {

#ifdef _WIN32
// Starts "c:\Windows\notepad.exe" with the path of `file` as its whole, unquoted parameter
// string, as Notepad takes it; `ownerWindow` is the HWND of the window asking (or null).
// Returns whether Windows started it.
bool StartNotepad(void* ownerWindow, const std::filesystem::path& file);
#endif

}  // namespace velmora

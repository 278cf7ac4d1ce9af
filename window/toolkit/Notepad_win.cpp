// SPDX-License-Identifier: MIT
#include "Notepad.h"

// windows.h first: shellapi.h builds on its types.
#include <windows.h>

#include <shellapi.h>

namespace velmora {

bool StartNotepad(void* ownerWindow, const std::filesystem::path& file) {
  // ShellExecute reports success as a value above 32.
  HINSTANCE result =
      ShellExecuteW(static_cast<HWND>(ownerWindow), L"open", L"c:\\Windows\\notepad.exe",
                    file.c_str(), nullptr, SW_SHOWNORMAL);
  return reinterpret_cast<INT_PTR>(result) > 32;
}

}  // namespace velmora

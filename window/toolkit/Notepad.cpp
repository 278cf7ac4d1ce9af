// SPDX-License-Identifier: MIT
#include "Notepad.h"

#ifdef _WIN32
// windows.h first: shellapi.h builds on its types.
#include <windows.h>

#include <shellapi.h>
#endif

namespace velmora {

#ifdef _WIN32
bool StartNotepad(void* ownerWindow, const std::filesystem::path& file) {
  // ShellExecute reports success as a value above 32.
  HINSTANCE result =
      ShellExecuteW(static_cast<HWND>(ownerWindow), L"open", L"c:\\Windows\\notepad.exe",
                    file.c_str(), nullptr, SW_SHOWNORMAL);
  return reinterpret_cast<INT_PTR>(result) > 32;
}
#endif

}  // namespace velmora

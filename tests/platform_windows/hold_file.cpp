// SPDX-License-Identifier: MIT
// hold_for_reading <file> / hold_for_writing <file>: another program that has <file> open,
// as a viewer (for reading) or an editor saving it (for writing) would. It lets others read
// and write the file but not move or delete it. Writes "held" and a line break to its output
// once it has the file open, and keeps it open until its input ends. Built twice, with
// HOLD_FOR_WRITING set to 0 or 1.
#include <windows.h>

#include <cstdio>
#include <cwchar>

#if HOLD_FOR_WRITING
constexpr DWORD kAccess = GENERIC_WRITE;
constexpr const wchar_t* kName = L"hold_for_writing";
#else
constexpr DWORD kAccess = GENERIC_READ;
constexpr const wchar_t* kName = L"hold_for_reading";
#endif

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fwprintf(stderr, L"usage: %ls <file>\n", kName);
    return 2;
  }
  HANDLE file = CreateFileW(argv[1], kAccess, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::fwprintf(stderr, L"cannot open %ls: error %lu\n", argv[1], GetLastError());
    return 1;
  }
  std::fputs("held\n", stdout);
  std::fflush(stdout);
  char buffer[64];
  while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) {
  }
  CloseHandle(file);
  return 0;
}

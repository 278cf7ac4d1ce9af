// SPDX-License-Identifier: MIT
// Where the window meets the desktop: the clipboard, the text editor, the wait cursor, the
// memory the process holds.
#pragma once

#include <filesystem>
#include <string>

class QWidget;

namespace velmora {

// Replaces the clipboard's content with `text` as plain text.
void SetClipboardText(const std::string& text);

// Opens `file` in the text editor without going through a shell command line: Notepad on
// Windows, the desktop's default application for the file elsewhere.
void OpenInSystemEditor(const std::filesystem::path& file, QWidget* owner);

// Shows the wait cursor for as long as it lives.
class TWaitCursor {
 public:
  TWaitCursor();
  ~TWaitCursor();
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// When it goes, gives the memory freed so far back to the system. The C library keeps freed
// memory for later use: glibc keeps it in its heap and in an arena for each thread that ever
// allocated (the file dialog starts threads of its own), and a session of many comparisons
// would so grow round after round though it holds no more than its lists. Made for the steps
// that read or append a file, which free large blocks; where the C library gives memory back
// by itself, it does nothing.
class TFreedMemoryRelease {
 public:
  TFreedMemoryRelease() = default;
  ~TFreedMemoryRelease();
  TFreedMemoryRelease(const TFreedMemoryRelease&) = delete;
  TFreedMemoryRelease& operator=(const TFreedMemoryRelease&) = delete;
};

}  // namespace velmora

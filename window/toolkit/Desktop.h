// SPDX-License-Identifier: MIT
// Where the window meets the desktop: the clipboard, the text editor, the wait cursor.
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

}  // namespace velmora

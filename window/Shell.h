// Where the window meets the desktop: paths, the clipboard, the text editor, the wait cursor.
#pragma once

#include <QString>

#include <filesystem>
#include <string>

class QWidget;

namespace velmora {

// A path from a name the user chose, without loss (non-ASCII names and spaces included).
std::filesystem::path PathFromQString(const QString& name);
// The name to show for a path.
QString QStringFromPath(const std::filesystem::path& path);

// Entry texts are bytes in the system's 8-bit encoding; widgets show and edit QStrings.
QString TextToQString(const std::string& text);
std::string TextFromQString(const QString& text);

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

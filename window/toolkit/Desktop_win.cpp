// SPDX-License-Identifier: MIT
// The text editor on Windows: Notepad, owned by the window asking.
#include "Desktop.h"

#include <QWidget>

#include "Notepad.h"

namespace velmora {

void OpenInSystemEditor(const std::filesystem::path& file, QWidget* owner) {
  StartNotepad(owner ? reinterpret_cast<void*>(owner->winId()) : nullptr, file);
}

}  // namespace velmora

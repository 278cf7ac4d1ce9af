// SPDX-License-Identifier: MIT
// The text editor on Linux and other POSIX desktops: the desktop's default application for
// the file.
#include "Desktop.h"

#include <QDesktopServices>
#include <QUrl>

#include "Encoding.h"

namespace velmora {

void OpenInSystemEditor(const std::filesystem::path& file, QWidget*) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(QStringFromPath(file)));
}

}  // namespace velmora

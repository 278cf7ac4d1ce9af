// SPDX-License-Identifier: MIT
// Paths on Windows: UTF-16, as the system's wide calls take them.
#include "Encoding.h"

namespace velmora {

std::filesystem::path PathFromQString(const QString& name) {
  return std::filesystem::path(name.toStdWString());
}

QString QStringFromPath(const std::filesystem::path& path) {
  return QString::fromStdWString(path.native());
}

}  // namespace velmora

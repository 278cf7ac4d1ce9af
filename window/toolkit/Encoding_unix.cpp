// SPDX-License-Identifier: MIT
// Paths on POSIX systems: bytes, in the encoding Qt uses for file names.
#include "Encoding.h"

#include <QByteArray>
#include <QFile>

namespace velmora {

std::filesystem::path PathFromQString(const QString& name) {
  return std::filesystem::path(QFile::encodeName(name).toStdString());
}

QString QStringFromPath(const std::filesystem::path& path) {
  return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

}  // namespace velmora

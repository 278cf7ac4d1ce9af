// SPDX-License-Identifier: MIT
#include "Encoding.h"

#include <QByteArray>
#include <QFile>

namespace velmora {

std::filesystem::path PathFromQString(const QString& name) {
#ifdef _WIN32
  return std::filesystem::path(name.toStdWString());
#else
  return std::filesystem::path(QFile::encodeName(name).toStdString());
#endif
}

QString QStringFromPath(const std::filesystem::path& path) {
#ifdef _WIN32
  return QString::fromStdWString(path.native());
#else
  return QFile::decodeName(QByteArray::fromStdString(path.native()));
#endif
}

QString TextToQString(const std::string& text) {
  return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

std::string TextFromQString(const QString& text) { return text.toLocal8Bit().toStdString(); }

}  // namespace velmora

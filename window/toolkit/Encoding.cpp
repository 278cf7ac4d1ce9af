// SPDX-License-Identifier: MIT
// Entry texts in the system's 8-bit encoding; the paths are converted by Encoding_unix.cpp or
// Encoding_win.cpp.
#include "Encoding.h"

namespace velmora {

QString TextToQString(const std::string& text) {
  return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

std::string TextFromQString(const QString& text) { return text.toLocal8Bit().toStdString(); }

}  // namespace velmora

// SPDX-License-Identifier: MIT
// Bytes and names between the word lists and Qt: entry texts are bytes in the system's 8-bit
// code page and paths are std::filesystem::path, while widgets show and edit QStrings.
#pragma once

#include <QString>

#include <filesystem>
#include <string>

namespace velmora {

// A path from a name the user chose, without loss (non-ASCII names and spaces included).
std::filesystem::path PathFromQString(const QString& name);
// The name to show for a path.
QString QStringFromPath(const std::filesystem::path& path);

// Entry texts are bytes in the system's 8-bit encoding; widgets show and edit QStrings.
QString TextToQString(const std::string& text);
std::string TextFromQString(const QString& text);

}  // namespace velmora

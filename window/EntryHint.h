// SPDX-License-Identifier: MIT
// The hint of an entry of the result list, made when it is asked for.
#pragma once

#include <QString>

#include <filesystem>
#include <string>

#include "ResultList.h"

namespace velmora {

// How often the word an entry was found as occurs in the compare file `source`, and the text
// around its first occurrence there, read from the file now, the word in bold. Only the count
// when the word is not at its place in the file any more (the file changed or is gone); for an
// entry whose text was edited, also the word it was found as. Empty when nothing is known of
// the word (count 0).
QString EntryHint(const std::string& text, const std::string& foundAs,
                  const TOccurrence& occurrence, const std::filesystem::path& source);

}  // namespace velmora

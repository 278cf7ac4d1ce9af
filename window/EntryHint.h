// SPDX-License-Identifier: MIT
// The hint of an entry of the result list, made when it is asked for.
#pragma once

#include <QString>

#include <filesystem>
#include <string>

#include "FileIdentity.h"
#include "ResultList.h"

namespace velmora {

// How often the word an entry was found as occurs in the compare file `source`, and the text
// around its first occurrence there, read from the file now, the word in bold. Only the count
// when the file is not the one read (`identity`) unchanged any more, or is gone; for an entry
// whose text was edited, also the word it was found as. Empty when nothing is known of the
// word (count 0).
QString EntryHint(const std::string& text, const std::string& foundAs,
                  const TOccurrence& occurrence, const std::filesystem::path& source,
                  const TFileIdentity& identity);

}  // namespace velmora

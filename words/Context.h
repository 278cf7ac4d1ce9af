// SPDX-License-Identifier: MIT
// The text around one occurrence of a word, read from its file again when it is asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "FileIdentity.h"

namespace velmora {

struct TContext {
  std::string before;      // the bytes before the word on its line
  std::string word;        // the word's bytes as they stand in the file (capitals kept)
  std::string after;       // the bytes after it on its line
  bool cutBefore = false;  // `before` stops short of the line's start
  bool cutAfter = false;   // `after` stops short of the line's end
  bool wordCut = false;    // the word is longer than `reach`: `word` is its start only
};

// The bytes around the occurrence of `word` (as a list holds it: folded) that begins at byte
// `offset` of `fileName`: up to about `reach` bytes either side, ending at line breaks (CR,
// LF) and at a byte 26, without the part of a word where it is cut short, control bytes as
// spaces. Only the few bytes needed are read. Nothing when the file cannot be read, when it is
// not the file `asRead` any more, unchanged (a text changed since may hold the word at the same
// place on another line), or when `word` does not stand at `offset`, as a word on its own.
// Never throws.
std::optional<TContext> ReadContext(const std::filesystem::path& fileName,
                                    const TFileIdentity& asRead, std::uint64_t offset,
                                    std::string_view word, std::size_t reach = 60) noexcept;

}  // namespace velmora

// SPDX-License-Identifier: MIT
// Arbitrary result lists (entries of any bytes, ticked or not) appended to a file of
// arbitrary content, up to three times in a row. After each append the file must be the same
// file (not a new one put in its place); the old content must be an untouched prefix of it
// (only a last byte 26, the old end-of-file mark, gives way to a space); the
// file must hold exactly the old content, then a space and the text of each slot; and
// reading it again must give the words of exactly that text.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "FileError.h"
#include "ScratchFile.h"
#include "WordUnit.h"
#include "support/MemoryResultList.h"
#include "support/ReferenceWords.h"

namespace {

using velmora::fuzz::Finding;
using velmora::testing::MemoryResultList;

// Sometimes an entry is blown up past the size in which an append is likely to write, so
// that appends of several writes are checked too.
constexpr std::size_t kLargeEntry = 70000;

MemoryResultList ConsumeResultList(FuzzedDataProvider& in) {
  std::vector<MemoryResultList::Entry> entries(in.ConsumeIntegralInRange<std::size_t>(0, 12));
  for (auto& entry : entries) {
    entry.checked = in.ConsumeBool();
    const bool large = in.ConsumeIntegralInRange<int>(0, 15) == 0;
    entry.text = in.ConsumeRandomLengthString(64);
    if (large && !entry.text.empty()) {
      std::string piece = entry.text;
      while (entry.text.size() < kLargeEntry) entry.text += piece;
    }
  }
  return MemoryResultList(std::move(entries));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const velmora::fuzz::ScratchFile file;
  FuzzedDataProvider in(data, size);
  file.Write(in.ConsumeRandomLengthString(512));

  const int rounds = in.ConsumeIntegralInRange<int>(1, 3);
  for (int round = 0; round < rounds; ++round) {
    const std::string before = file.Read();
    const auto identity = file.Identity();
    MemoryResultList entries = ConsumeResultList(in);

    auto list = velmora::TWordList::CreateFromChecked(entries);
    velmora::testing::Words slots;
    for (const auto& entry : entries.entries()) slots.push_back(entry.checked ? entry.text : "");
    if (list->Words() != slots || list->Count() != entries.EntryCount() ||
        !list->FileName().empty())
      Finding("CreateFromChecked does not give one slot per entry");

    try {
      list->AppendToFile(file.path());
    } catch (const velmora::FileError& e) {
      Finding(std::string("appending to a plain file failed: ") + e.what());
    }

    if (file.Identity() != identity) Finding("the append replaced the file instead of growing it");
    const std::string after = file.Read();
    const bool markGivesWay = !slots.empty() && !before.empty() && before.back() == 26;
    const std::size_t kept = before.size() - (markGivesWay ? 1 : 0);
    if (after.size() < kept || after.compare(0, kept, before, 0, kept) != 0)
      Finding("the old content is not an untouched prefix of the file");
    const std::string expected = velmora::testing::ReferenceAppend(before, slots);
    if (after != expected) Finding("the appended bytes are not a space before every slot");

    std::unique_ptr<velmora::TWordList> reread;
    try {
      reread = velmora::TWordList::CreateFromFile(file.path());
    } catch (const velmora::FileError& e) {
      Finding(std::string("reading the grown file failed: ") + e.what());
    }
    if (reread->Words() != velmora::testing::ReferenceExtract(expected))
      Finding("reading the grown file does not give the words of old content and appended text");
  }
  return 0;
}

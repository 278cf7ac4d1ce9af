// SPDX-License-Identifier: MIT
// The word lists at their sizes of concern: CreateFromFile on 100 MB of English-like text and
// on a file of 1,000,000 distinct words, each without and with occurrences (as the compare
// file is read), Subtract of two lists of 1,000,000 words, and
// AppendToFile of 100,000 words. The inputs are generated (deterministically) into a temporary
// folder at start and removed at the end; the files are read from the page cache.
//
//   build/bin/words_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "BenchInputs.h"
#include "WordUnit.h"

namespace {

namespace fs = std::filesystem;
using velmora::TWordList;
using namespace velmora::bench;

constexpr std::size_t kTextBytes = 100u * 1000 * 1000;
constexpr std::size_t kDistinct = 1'000'000;
constexpr std::size_t kAppended = 100'000;

// The temporary folder and the input files, made on first use.
class TInputs {
 public:
  static TInputs& Get() {
    static TInputs inputs;
    return inputs;
  }
  static void Remove() {
    if (instance_dir_.empty()) return;
    std::error_code ignored;
    fs::remove_all(instance_dir_, ignored);
  }

  const fs::path& Text() {
    if (text_.empty()) {
      text_ = dir_ / "english.txt";
      WriteFile(text_, EnglishLikeText(kTextBytes, 1));
    }
    return text_;
  }

  // 1,000,000 distinct words, blank- and line-separated.
  const fs::path& Distinct() {
    if (distinct_.empty()) {
      distinct_ = dir_ / "distinct.txt";
      WriteFile(distinct_, Join(DistinctWords(kDistinct, 2)));
    }
    return distinct_;
  }

  // Two files of 1,000,000 distinct words each, sharing half of them.
  const fs::path& SubtractMine() {
    MakeSubtractFiles();
    return mine_;
  }
  const fs::path& SubtractTheirs() {
    MakeSubtractFiles();
    return theirs_;
  }

  const fs::path& AppendTarget() {
    if (append_.empty()) append_ = dir_ / "dictionary.txt";
    return append_;
  }

 private:
  TInputs() {
    fs::path base = fs::temp_directory_path();
    for (unsigned n = 0;; ++n) {
      dir_ = base / ("velmora-bench-" + std::to_string(n));
      if (fs::create_directory(dir_)) break;
    }
    instance_dir_ = dir_;
  }

  static std::string Join(const std::vector<std::string>& words) {
    std::string bytes;
    std::size_t column = 0;
    for (const std::string& word : words) {
      bytes += word;
      column += word.size() + 1;
      if (column > 72) {
        bytes += '\n';
        column = 0;
      } else {
        bytes += ' ';
      }
    }
    return bytes;
  }

  void MakeSubtractFiles() {
    if (!mine_.empty()) return;
    std::vector<std::string> all = DistinctWords(kDistinct * 3 / 2, 3);
    // Mine: the first million. Theirs: every other word of mine, then the half million
    // that only they hold, in an order of their own.
    std::vector<std::string> mine(all.begin(), all.begin() + kDistinct);
    std::vector<std::string> theirs;
    theirs.reserve(kDistinct);
    for (std::size_t i = 0; i < kDistinct; i += 2) {
      theirs.push_back(all[kDistinct + i / 2]);
      theirs.push_back(mine[kDistinct - 1 - i]);
    }
    mine_ = dir_ / "mine.txt";
    theirs_ = dir_ / "theirs.txt";
    WriteFile(mine_, Join(mine));
    WriteFile(theirs_, Join(theirs));
  }

  static inline fs::path instance_dir_;
  fs::path dir_, text_, distinct_, mine_, theirs_, append_;
};

std::int64_t FileBytes(const fs::path& file) {
  return static_cast<std::int64_t>(fs::file_size(file));
}

// The words and, for the compare file, the occurrences: each word's count and first offset.
// "extra_bytes_per_word" is the memory the occurrences hold, per distinct word.
void CreateFromFile(benchmark::State& state, const fs::path& file, TWordList::TReading reading) {
  int count = 0;
  double extra = 0;
  for (auto _ : state) {
    auto list = TWordList::CreateFromFile(file, reading);
    count = list->Count();
    benchmark::DoNotOptimize(count);
    extra = static_cast<double>(list->OccurrenceBytes());
  }
  state.SetBytesProcessed(state.iterations() * FileBytes(file));
  state.counters["words"] = count;
  state.counters["extra_bytes_per_word"] = count > 0 ? extra / count : 0;
}

void BM_CreateFromFile_EnglishText(benchmark::State& state) {
  CreateFromFile(state, TInputs::Get().Text(), TWordList::kWordsOnly);
}
BENCHMARK(BM_CreateFromFile_EnglishText)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CreateFromFile_EnglishText_WithOccurrences(benchmark::State& state) {
  CreateFromFile(state, TInputs::Get().Text(), TWordList::kWithOccurrences);
}
BENCHMARK(BM_CreateFromFile_EnglishText_WithOccurrences)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_CreateFromFile_DistinctWords(benchmark::State& state) {
  CreateFromFile(state, TInputs::Get().Distinct(), TWordList::kWordsOnly);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kDistinct));
}
BENCHMARK(BM_CreateFromFile_DistinctWords)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CreateFromFile_DistinctWords_WithOccurrences(benchmark::State& state) {
  CreateFromFile(state, TInputs::Get().Distinct(), TWordList::kWithOccurrences);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kDistinct));
}
BENCHMARK(BM_CreateFromFile_DistinctWords_WithOccurrences)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Mine minus theirs; theirs comes from a file, so its index is there already, as for a
// dictionary in the window. Making and releasing mine is not timed.
void BM_Subtract(benchmark::State& state) {
  TInputs& inputs = TInputs::Get();
  auto theirs = TWordList::CreateFromFile(inputs.SubtractTheirs());
  const fs::path& mineFile = inputs.SubtractMine();
  int left = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto mine = TWordList::CreateFromFile(mineFile);
    state.ResumeTiming();
    mine->Subtract(*theirs);
    left = mine->Count();
    state.PauseTiming();
    mine.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(2 * kDistinct));
  state.counters["left"] = left;
}
BENCHMARK(BM_Subtract)->Unit(benchmark::kMillisecond)->UseRealTime();

// 100,000 words appended to an empty dictionary file, which is emptied again untimed.
void BM_AppendToFile(benchmark::State& state) {
  TInputs& inputs = TInputs::Get();
  TWordList list;
  std::int64_t bytes = 0;
  for (std::string& word : DistinctWords(kAppended, 4)) {
    bytes += static_cast<std::int64_t>(word.size()) + 1;
    list.Add(std::move(word));
  }
  const fs::path& file = inputs.AppendTarget();
  for (auto _ : state) {
    state.PauseTiming();
    WriteFile(file, std::string());
    state.ResumeTiming();
    list.AppendToFile(file);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kAppended));
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_AppendToFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  int status = 0;
  try {
    benchmark::RunSpecifiedBenchmarks();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "words_bench: %s\n", e.what());
    status = 1;
  }
  benchmark::Shutdown();
  TInputs::Remove();
  return status;
}

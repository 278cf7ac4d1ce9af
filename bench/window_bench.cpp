// SPDX-License-Identifier: MIT
// The result list at a million entries, measured through the real window and model on the
// offscreen platform: filling and ticking all, "Select all", "Invert", one tick by the mouse
// with its counter update, deleting an entry, and "Add and save"; one entry of 150 MB
// shown and ticked; and the hint of an entry read from a compare file of 1 GB, with its bytes
// in the page cache and without.
//
//   build/bin/window_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include "Application.h"
#include "Encoding.h"
#include "MainWindow.h"

namespace {

using velmora::TForm1;
using velmora::TWordList;

constexpr int kEntries = 1'000'000;

// The i-th of a million distinct words: "w" and five letters.
std::string Word(int i) {
  std::string word = "w";
  for (int k = 0; k < 5; ++k, i /= 26) word += static_cast<char>('a' + i % 26);
  return word;
}

const TWordList& MillionWords() {
  static const std::unique_ptr<TWordList> words = [] {
    auto list = std::make_unique<TWordList>();
    for (int i = 0; i < kEntries; ++i) list->Add(Word(i));
    return list;
  }();
  return *words;
}

// Lets the window lay out and paint what changed, as the event loop would.
void Settle() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

struct Window {
  Window() : form(velmora::FullBuild()) {
    velmora::Seams().execDialog = [this](QDialog&) {
      failed = true;
      return 0;
    };
    form.show();
    exposed = QTest::qWaitForWindowExposed(&form);
  }
  ~Window() { velmora::Seams() = velmora::TSeams::Defaults(); }

  void Fill(bool ticked) {
    MillionWords().FillCheckList(*form.CheckListBox1);
    form.SetAllChecked(ticked);
    form.UpdateSelectionLabel();
    Settle();
  }

  TForm1 form;
  bool exposed = false;
  bool failed = false;
};

void Check(benchmark::State& state, const Window& window, int entries) {
  if (!window.exposed) state.SkipWithError("the window was not shown");
  if (window.failed) state.SkipWithError("the window showed an error box");
  if (window.form.CheckListBox1->EntryCount() != entries)
    state.SkipWithError("unexpected number of entries");
}

void BM_FillAndTickAll(benchmark::State& state) {
  Window window;
  for (auto _ : state) {
    state.PauseTiming();
    window.form.CheckListBox1->RemoveAllEntries();
    Settle();
    state.ResumeTiming();
    window.Fill(true);
  }
  Check(state, window, kEntries);
}

void BM_SelectAll(benchmark::State& state) {
  Window window;
  window.Fill(false);
  for (auto _ : state) {
    QTest::mouseClick(window.form.Button3, Qt::LeftButton);
    Settle();
  }
  Check(state, window, kEntries);
}

void BM_Invert(benchmark::State& state) {
  Window window;
  window.Fill(true);
  for (auto _ : state) {
    QTest::mouseClick(window.form.Button5, Qt::LeftButton);
    Settle();
  }
  Check(state, window, kEntries);
}

void BM_OneTickWithCounter(benchmark::State& state) {
  Window window;
  window.Fill(true);
  velmora::TCheckListBox& list = *window.form.CheckListBox1;
  const QPoint box = list.CheckBoxRect(3).center();
  for (auto _ : state) {
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, box);
    Settle();
  }
  Check(state, window, kEntries);
}

void BM_DeleteEntry(benchmark::State& state) {
  Window window;
  window.Fill(true);
  velmora::TCheckListBox& list = *window.form.CheckListBox1;
  for (auto _ : state) {
    state.PauseTiming();
    list.SetItemIndex(list.EntryCount() / 2);
    Settle();
    state.ResumeTiming();
    QTest::mouseClick(window.form.Button9, Qt::LeftButton);
    Settle();
  }
  Check(state, window, kEntries - static_cast<int>(state.iterations()));
}

void BM_AddAndSave(benchmark::State& state) {
  QTemporaryDir dir;
  const std::filesystem::path dictionary = velmora::PathFromQString(dir.path()) / "words.txt";
  Window window;
  for (auto _ : state) {
    state.PauseTiming();
    std::ofstream(dictionary, std::ios::trunc) << "known words";
    window.form.DictionaryPath = dictionary;
    window.Fill(true);
    window.form.Button6->setEnabled(true);
    state.ResumeTiming();
    QTest::mouseClick(window.form.Button6, Qt::LeftButton);
    Settle();
  }
  Check(state, window, 0);
  if (window.form.Label1->text() != QString::number(kEntries + 2) + " items found")
    state.SkipWithError("the dictionary did not grow");
}

// One entry of 150 MB, a single run of letters, shown and ticked as a short word is.
const std::string& LongEntry() {
  static const std::string entry = [] {
    std::string text(150u << 20, 'a');
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
    return text;
  }();
  return entry;
}

void BM_ShowLongEntry(benchmark::State& state) {
  Window window;
  for (auto _ : state) {
    state.PauseTiming();
    window.form.CheckListBox1->RemoveAllEntries();
    Settle();
    std::vector<std::string> entries{LongEntry()};
    state.ResumeTiming();
    window.form.CheckListBox1->ReplaceEntries(std::move(entries));
    window.form.SetAllChecked(true);
    window.form.UpdateSelectionLabel();
    Settle();
  }
  Check(state, window, 1);
}

void BM_TickLongEntry(benchmark::State& state) {
  Window window;
  window.form.CheckListBox1->ReplaceEntries({LongEntry()});
  Settle();
  velmora::TCheckListBox& list = *window.form.CheckListBox1;
  list.SetItemIndex(0);  // selected already: a click only toggles the tick
  const QPoint box = list.CheckBoxRect(0).center();
  for (auto _ : state) {
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, box);
    Settle();
  }
  Check(state, window, 1);
}

// A compare file of 1 GB: English-like lines, the word "zyzzyva" only in its last line. Made
// once, removed at the end.
const std::filesystem::path& GigabyteFile() {
  static QTemporaryDir dir;
  static const std::filesystem::path file = [] {
    const std::filesystem::path path = velmora::PathFromQString(dir.path()) / "big text.txt";
    std::string block;
    const char* lines[] = {"The morning was bright and cold. A solitary heron waded through\n",
                           "the shallows while the ferryman untied his skiff, and the fog\n",
                           "lifted from the estuary like a curtain; gulls quarrelled over it.\n"};
    while (block.size() < (1u << 20))
      for (const char* line : lines) block += line;
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < 1024; ++i)
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
    out << "and at the very end a zyzzyva, which no one had seen before.\n";
    return path;
  }();
  return file;
}

// The hint of the entry whose first occurrence is 1 GB into the file, made as the list's
// tooltip asks for it; `cold`: with the file's bytes dropped from the page cache first.
void Tooltip(benchmark::State& state, bool cold) {
  const std::filesystem::path& file = GigabyteFile();
  auto words = TWordList::CreateFromFile(file, TWordList::kWithOccurrences);
  Window window;
  words->FillCheckList(*window.form.CheckListBox1);
  Settle();
  const velmora::TCheckListModel& model = *window.form.CheckListBox1->Model();
  int row = -1;
  for (int i = 0; i < model.Count(); ++i)
    if (model.Text(i) == "zyzzyva") row = i;
  if (row < 0) return state.SkipWithError("no entry zyzzyva");
  const QModelIndex at = model.index(row);
  QString hint;
  for (auto _ : state) {
#ifndef _WIN32
    if (cold) {
      state.PauseTiming();
      const int fd = ::open(file.c_str(), O_RDONLY);
      ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
      ::close(fd);
      state.ResumeTiming();
    }
#endif
    hint = model.data(at, Qt::ToolTipRole).toString();
    benchmark::DoNotOptimize(hint);
  }
  if (!hint.contains("<b>zyzzyva</b>")) state.SkipWithError("the hint shows no context");
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(file));
}

void BM_TooltipOnGigabyteFile(benchmark::State& state) { Tooltip(state, false); }
void BM_TooltipOnGigabyteFile_Cold(benchmark::State& state) { Tooltip(state, true); }

BENCHMARK(BM_FillAndTickAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Invert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneTickWithCounter)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeleteEntry)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddAndSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowLongEntry)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TickLongEntry)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TooltipOnGigabyteFile)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_TooltipOnGigabyteFile_Cold)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  int qtArgc = 1;
  char name[] = "window_bench";
  char* qtArgv[] = {name, nullptr};
  velmora::TApplication app(qtArgc, qtArgv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

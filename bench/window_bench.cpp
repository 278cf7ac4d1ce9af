// SPDX-License-Identifier: MIT
// The result list at a million entries, measured through the real window and model on the
// offscreen platform: filling and ticking all, "Select all", "Invert", one tick by the mouse
// with its counter update, deleting an entry, and "Add and save"; and one entry of 150 MB
// shown and ticked.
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

BENCHMARK(BM_FillAndTickAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Invert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneTickWithCounter)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeleteEntry)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddAndSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowLongEntry)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TickLongEntry)->Unit(benchmark::kMicrosecond);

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

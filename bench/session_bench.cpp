// SPDX-License-Identifier: MIT
// The memory of a long session: rounds of choosing the compare file (a comparison), "Deselect
// all" and "Add and save" (which adds nothing but a space per entry), through the real window
// on the offscreen platform, in either build. It prints the resident memory (RSS) and the
// bytes the allocator hands out after every 50 rounds, and fails when the RSS of the last
// round is more than `--slack` KiB above its level after the first 50 rounds (the level a
// session settles at): memory that grows round after round is a leak, or memory the
// allocator keeps and never gives back.
//
//   build/bin/session_bench [--rounds 500] [--build full|0.5] [--slack 1024] [--dialog 1]
//                           [--select 1]
//
// --dialog 1 chooses the file in the real file dialog (its name put into the name field, then
// Enter) instead of handing the name over; --select 1 also clicks the first entry each round,
// which copies it to the clipboard. QT_QPA_PLATFORM=xcb runs it on an X server instead of
// offscreen. bench/session-memory.sh runs the same rounds through the whole program on Xvfb,
// typed with xdotool as a person does.
//
// Run it in a release build: the sanitizers' own bookkeeping grows with every allocation.
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#ifdef __GLIBC__
#include <malloc.h>
#endif
#ifndef _WIN32
#include <unistd.h>
#endif

#include "Application.h"
#include "Builds.h"
#include "CheckListBox.h"
#include "Encoding.h"
#include "MainWindow.h"

namespace {

// The resident memory of this process, in KiB; 0 where it cannot be read.
long ResidentKiB() {
#ifdef __linux__
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  if (statm >> pages >> resident) return resident * (sysconf(_SC_PAGESIZE) / 1024);
#endif
  return 0;
}

// The bytes the allocator has handed out and not had back, in KiB; 0 where it cannot tell.
long AllocatedKiB() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
  const struct mallinfo2 info = mallinfo2();
  return static_cast<long>((info.uordblks + info.hblkhd) / 1024);
#else
  return 0;
#endif
}

// The i-th of many distinct words: "w" and four letters.
std::string Word(int i) {
  std::string word = "w";
  for (int k = 0; k < 4; ++k, i /= 26) word += static_cast<char>('a' + i % 26);
  return word;
}

void Settle() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 500;
  long slackKiB = 1024;
  bool build05 = false, realDialog = false, selectEntry = false;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--slack") == 0) slackKiB = std::atol(argv[i + 1]);
    if (std::strcmp(argv[i], "--build") == 0) build05 = std::strcmp(argv[i + 1], "0.5") == 0;
    if (std::strcmp(argv[i], "--dialog") == 0) realDialog = std::atoi(argv[i + 1]) != 0;
    if (std::strcmp(argv[i], "--select") == 0) selectEntry = std::atoi(argv[i + 1]) != 0;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  char name[] = "session_bench";
  char* qtArgv[] = {name, nullptr};
  velmora::TApplication app(qtArgc, qtArgv);

  QTemporaryDir folder;
  const QString dictionary = folder.filePath("known.txt");
  const QString text = folder.filePath("text.txt");
  {
    std::ofstream known(velmora::PathFromQString(dictionary), std::ios::binary);
    for (int i = 0; i < 2000; ++i) known << Word(i) << '\n';
    // A text of about 60 KB: 3,000 words not known, each a few times, on lines of a dozen.
    std::ofstream words(velmora::PathFromQString(text), std::ios::binary);
    for (int i = 0; i < 12000; ++i)
      words << Word((i * 7919) % 5000) << (i % 12 == 11 ? ".\n" : " ");
  }

  bool failed = false;
  QString nextChoice;
  velmora::Seams().execDialog = [&failed](QDialog&) {
    failed = true;  // an error box: the session went wrong
    return 0;
  };
  if (realDialog) {
    // The name is put into the dialog's own name field once it is shown, then Enter.
    velmora::Seams().chooseFile = [&nextChoice](QFileDialog& dialog) {
      QTimer::singleShot(0, &dialog, [&dialog, &nextChoice] {
        auto* field = dialog.findChild<QLineEdit*>("fileNameEdit");
        if (!field) return dialog.reject();
        field->setText(nextChoice);
        QTest::keyClick(field, Qt::Key_Return);
      });
      return velmora::TSeams::Defaults().chooseFile(dialog);
    };
  } else {
    velmora::Seams().chooseFile = [&nextChoice](QFileDialog&) { return nextChoice; };
  }
  velmora::TForm1 form(build05 ? velmora::Unit1Build() : velmora::FullBuild());
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) {
    std::fprintf(stderr, "session_bench: the window was not shown\n");
    return 1;
  }
  auto click = [](QPushButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
    Settle();
  };
  nextChoice = dictionary;
  click(form.Button1);

  std::printf("%-8s %12s %14s\n", "round", "RSS KiB", "allocated KiB");
  long settled = 0, last = 0;
  for (int round = 1; round <= rounds && !failed; ++round) {
    nextChoice = text;
    click(form.Button2);  // the comparison
    if (selectEntry) {
      velmora::TCheckListBox& list = *form.CheckListBox1;
      const QRect first = list.visualRect(list.Model()->index(0));
      QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier,
                        first.center() + QPoint(20, 0));
      Settle();
    }
    click(form.Button4);  // "Deselect all"
    click(form.Button6);  // "Add and save"
    if (round % 50 == 0 || round == 1) {
      last = ResidentKiB();
      if (round == 50) settled = last;
      std::printf("%-8d %12ld %14ld\n", round, last, AllocatedKiB());
      std::fflush(stdout);
    }
  }
  velmora::Seams() = velmora::TSeams::Defaults();
  if (failed) {
    std::fprintf(stderr, "session_bench: an error box was shown\n");
    return 1;
  }
  if (settled > 0 && last - settled > slackKiB) {
    std::printf("RSS grew %ld KiB after round 50 (allowed: %ld KiB): MISSED\n", last - settled,
                slackKiB);
    return 1;
  }
  std::printf("RSS after round 50: %+ld KiB (allowed: %ld KiB): met\n", last - settled, slackKiB);
  return 0;
}

// SPDX-License-Identifier: MIT
// TForm1: the program's one window (the window unit `main`), its controls and its handlers.
//
// The window owns everything: it loads the dictionary file and the compare file into word
// lists, subtracts one from the other into the result list, lets the user review the result,
// and appends the ticked entries to the dictionary file. Every handler is connected through
// SafeConnect, so a failure stops the handler at the failing step and is shown in the error
// box; what the handler did before that step stays done. What differs between the two builds
// comes in as a TFormBuild.
#pragma once

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <filesystem>
#include <memory>

#include "Builds.h"
#include "CheckListBox.h"
#include "Controls.h"
#include "Dialogs.h"
#include "WordUnit.h"

namespace velmora {

class TForm1 : public QWidget {
  Q_OBJECT
 public:
  explicit TForm1(TFormBuild build, QWidget* parent = nullptr);
  ~TForm1() override;

  const TFormBuild& Build() const { return build_; }

  // Controls
  QGroupBox* GroupBox1;
  QLineEdit* Edit1;
  QPushButton* Button1;
  TBitBtn* BitBtn1;
  TLabel* Label1;
  QGroupBox* GroupBox2;
  QLineEdit* Edit2;
  QPushButton* Button2;
  TBitBtn* BitBtn2;
  TLabel* Label2;
  TCheckListBox* CheckListBox1;
  QPushButton* Button3;
  QPushButton* Button4;
  QPushButton* Button5;
  QPushButton* Button10;
  QPushButton* Button9;
  TLabel* Label3;
  QPushButton* Button6;
  QPushButton* Button7;
  QPushButton* Button8;
  TOpenDialog OpenDialog1;
  TOpenDialog OpenDialog2;

  // State
  std::unique_ptr<TWordList> DictionaryList;
  std::unique_ptr<TWordList> CompareList;
  std::filesystem::path DictionaryPath;

  // Handlers
  void FormCreate();
  void Button1Click();
  void Button2Click();
  void Button6Click();
  void Button7Click();
  void Button8Click();
  void BitBtn1Click();
  void BitBtn2Click();
  void Button3Click();
  void Button4Click();
  void Button5Click();
  void Button9Click();
  void Button10Click();
  void CheckListBox1ClickCheck();
  void CheckListBox1Click();
  void CheckListBox1KeyDown(int key);
  void CheckListBox1DblClick();

  // Helpers
  void CompareFiles();
  void UpdateSelectionLabel();
  int CountChecked() const;
  void SetAllChecked(bool value);
  void InvertChecked();
  void DeleteSelectedWord();
  void EditSelectedWord();
  void ViewInNotepad(const TOpenDialog& dialog);

  // The About text: three lines joined by the bytes 10 and 13.
  static QString AboutText();

 private:
  void CreateControls();
  void ApplyLayout();
  void ConnectHandlers();
  // How each file is read: the compare file's words with where they occur, for the hints of
  // the result.
  static constexpr TWordList::TReading kDictionaryReading = TWordList::kWordsOnly;
  static constexpr TWordList::TReading kCompareReading = TWordList::kWithOccurrences;

  // Reads the file last chosen in `dialog` as `reading` says, showing the wait cursor
  // meanwhile.
  std::unique_ptr<TWordList> LoadChosenFile(const TOpenDialog& dialog,
                                            TWordList::TReading reading) const;
  // Makes sure `list` is held, reading it again from its dialog's file when it is not (and
  // then showing that file's count).
  void EnsureHeld(std::unique_ptr<TWordList>& list, const TOpenDialog& dialog,
                  TWordList::TReading reading, TLabel& label);
  // Choosing a file: show the dialog, then the path, load the file into `list` as `reading`
  // says, show its count, and compare once both dialogs hold a name. When loading fails, the
  // edit box goes on showing the new path and the label its previous count.
  void ChooseFile(TOpenDialog& dialog, TWordList::TReading reading, QLineEdit& edit,
                  std::unique_ptr<TWordList>& list, TLabel& label);

  // "Add and save" of each way of keeping the lists (TListKeeping): the full build writes to
  // the path the comparison remembered, the 0.5 build to the file its held dictionary list
  // was read from. Both then empty the result list and read the dictionary again.
  void AddAndSaveToRememberedPath();
  void AddAndSaveToHeldDictionary();
  static void AppendChecked(const TWordList& checked, const std::filesystem::path& target);
  // Reads the dictionary again from DictionaryPath and shows its count; "Add and save" is
  // disabled until the next comparison.
  void ReloadDictionary();

  TFormBuild build_;
};

}  // namespace velmora

// SPDX-License-Identifier: MIT
#include "MainWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QIcon>

#include <algorithm>
#include <map>

#include "Accessibility.h"
#include "Application.h"
#include "Desktop.h"
#include "Encoding.h"
#include "EntryHint.h"
#include "FileDrop.h"

namespace velmora {

namespace {

QString ItemsFound(const TWordList& list) { return QString::number(list.Count()) + " items found"; }

// The program icon in every size rendered from its drawing, so that the title bar, the task
// bar and the window switcher each get a picture made for their size.
QIcon ProgramIcon() {
  QIcon icon;
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
    icon.addFile(QString(":/velmora/hicolor/%1x%1/apps/org.velmora.Velmora.png").arg(size),
                 QSize(size, size));
  return icon;
}

// A hint that shows `text` as it stands. A hint that looks like HTML is taken for rich text,
// so such a text is given escaped, in rich text that keeps its blanks and is not wrapped.
QString LiteralHint(const QString& text) {
  if (!Qt::mightBeRichText(text)) return text;
  return "<p style=\"white-space:pre\">" + text.toHtmlEscaped() + "</p>";
}

void ShowChosenPath(QLineEdit& edit, const QString& path) {
  edit.setText(path);
  edit.setToolTip(LiteralHint(path));
}

}  // namespace

TForm1::TForm1(TFormBuild build, QWidget* parent)
    : QWidget(parent), OpenDialog1(this), OpenDialog2(this), build_(std::move(build)) {
  setObjectName(kFormName);
  setWindowTitle(build_.title);
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setWindowIcon(ProgramIcon());
#ifdef _WIN32
  // Windows draws "MS Sans Serif" with its TrueType face "Microsoft Sans Serif"; asked for by
  // that name, Qt takes it too, instead of the old bitmap font of the same name, which has
  // only a few sizes and none for a scaled screen.
  QFont font;
  font.setFamilies({"Microsoft Sans Serif", "MS Sans Serif"});
#else
  QFont font("MS Sans Serif");
#endif
  font.setPixelSize(11);  // 8 points at 96 dots per inch
  setFont(font);
  setFixedSize(386, 502);
  move(build_.position);

  InstallAccessibleInterfaces();
  CreateControls();
  ApplyLayout();
  ConnectHandlers();
  RunGuarded([this] { FormCreate(); });
  // Each counter is read out with the control it counts for.
  TieCounter(*Label1, *Edit1);
  TieCounter(*Label2, *Edit2);
  TieCounter(*Label3, *CheckListBox1);
}

TForm1::~TForm1() = default;

void TForm1::CreateControls() {
  auto named = [](auto* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
  };
  // Created in this order so that later controls lie above earlier ones (Edit2 above the
  // frame of GroupBox2).
  GroupBox1 = named(new QGroupBox(this), "GroupBox1");
  Edit1 = named(new QLineEdit(GroupBox1), "Edit1");
  Button1 = named(new QPushButton(GroupBox1), "Button1");
  BitBtn1 = named(new TBitBtn(GroupBox1), "BitBtn1");
  Label1 = named(new TLabel(GroupBox1), "Label1");
  GroupBox2 = named(new QGroupBox(this), "GroupBox2");
  Edit2 = named(new QLineEdit(this), "Edit2");
  Button2 = named(new QPushButton(GroupBox2), "Button2");
  BitBtn2 = named(new TBitBtn(GroupBox2), "BitBtn2");
  Label2 = named(new TLabel(GroupBox2), "Label2");
  CheckListBox1 = named(new TCheckListBox(this), "CheckListBox1");
  CheckListBox1->Model()->SetHintMaker(EntryHint);
  Button3 = named(new QPushButton(this), "Button3");
  Button4 = named(new QPushButton(this), "Button4");
  Button5 = named(new QPushButton(this), "Button5");
  Button10 = named(new QPushButton(this), "Button10");
  Button9 = named(new QPushButton(this), "Button9");
  Label3 = named(new TLabel(this), "Label3");
  Button6 = named(new QPushButton(this), "Button6");
  Button7 = named(new QPushButton(this), "Button7");
  Button8 = named(new QPushButton(this), "Button8");

  // What assistive technology reads out, where the control's text does not say it: group
  // boxes, labels and buttons with words on them are named by their own text. The buttons
  // "..." and the two picture buttons look alike; their names and descriptions tell which
  // file they act on. Without a description, the control's hint is read out.
  auto describe = [](QWidget* widget, const char* name, const char* description = "") {
    widget->setAccessibleName(name);
    if (*description) widget->setAccessibleDescription(description);
  };
  describe(Edit1, "Dictionary file");
  describe(Button1, "Choose dictionary file", "Chooses the file of the words you already know");
  describe(BitBtn1, "View dictionary file", "Opens the dictionary file in the text editor");
  describe(Edit2, "File to compare");
  describe(Button2, "Choose file to compare", "Chooses the file to search for unknown words");
  describe(BitBtn2, "View file to compare", "Opens the file to compare in the text editor");
  describe(CheckListBox1, "Unknown words", "Ticked words are added to the dictionary file");

  Edit1->setReadOnly(true);
  Edit2->setReadOnly(true);
  const QIcon view(":/velmora/view.png");
  for (TBitBtn* button : {BitBtn1, BitBtn2}) {
    button->setIcon(view);
    button->setIconSize(QSize(20, 20));
  }
  for (TLabel* label : {Label1, Label2, Label3}) label->setTextFormat(Qt::PlainText);
  // Enter presses the focused button, as Space does.
  for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(true);
  Button6->setEnabled(false);
}

void TForm1::ApplyLayout() {
  std::map<QString, QWidget*> widgets{{kFormName, this}};
  for (QWidget* child : findChildren<QWidget*>()) widgets[child->objectName()] = child;

  for (const TControlLayout& control : build_.controls) {
    QWidget* widget = widgets.at(control.name);
    QWidget* parent = widgets.at(control.parent);
    if (widget->parentWidget() != parent) {
      widget->setParent(parent);
      widget->show();  // a reparented widget is hidden until shown again
    }
    widget->setGeometry(control.geometry);
    widget->setToolTip(control.hint);
    if (auto* box = qobject_cast<QGroupBox*>(widget))
      box->setTitle(control.text);
    else if (auto* button = qobject_cast<QPushButton*>(widget))
      button->setText(control.text);
    else if (auto* label = qobject_cast<TLabel*>(widget))
      label->SetCaption(control.text);
    else if (auto* edit = qobject_cast<QLineEdit*>(widget))
      edit->setText(control.text);
  }

  // The focus order: the window's children by their tab places, each followed by its own
  // children in theirs.
  std::vector<QWidget*> order;
  auto visit = [&](auto& self, const QString& parent) -> void {
    std::vector<const TControlLayout*> children;
    for (const TControlLayout& control : build_.controls)
      if (control.parent == parent && control.tab >= 0) children.push_back(&control);
    std::stable_sort(
        children.begin(), children.end(),
        [](const TControlLayout* a, const TControlLayout* b) { return a->tab < b->tab; });
    for (const TControlLayout* control : children) {
      order.push_back(widgets.at(control->name));
      self(self, control->name);
    }
  };
  visit(visit, kFormName);
  std::erase_if(order, [](QWidget* w) { return !(w->focusPolicy() & Qt::TabFocus); });
  for (size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

void TForm1::ConnectHandlers() {
  SafeConnect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  SafeConnect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  SafeConnect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  SafeConnect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
  SafeConnect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
  SafeConnect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
  SafeConnect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
  SafeConnect(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
  SafeConnect(Button7, &QPushButton::clicked, this, [this] { Button7Click(); });
  SafeConnect(Button8, &QPushButton::clicked, this, [this] { Button8Click(); });
  SafeConnect(Button9, &QPushButton::clicked, this, [this] { Button9Click(); });
  SafeConnect(Button10, &QPushButton::clicked, this, [this] { Button10Click(); });
  SafeConnect(CheckListBox1, &TCheckListBox::ClickCheck, this,
              [this] { CheckListBox1ClickCheck(); });
  SafeConnect(CheckListBox1, &TCheckListBox::Click, this, [this] { CheckListBox1Click(); });
  SafeConnect(CheckListBox1, &TCheckListBox::DblClick, this, [this] { CheckListBox1DblClick(); });
  SafeConnect(CheckListBox1, &TCheckListBox::KeyDown, this,
              [this](int key) { CheckListBox1KeyDown(key); });

  // A file dropped on a box is chosen as if it had been picked in that box's file dialog.
  auto chooseDropped = [](TOpenDialog& dialog, std::function<void()> click) {
    return [&dialog, click = std::move(click)](const QString& name) {
      dialog.AnswerNext(name);
      RunGuarded(click);
      dialog.AnswerNext(std::nullopt);
    };
  };
  auto* drops = new TFileDrop(this);
  drops->AddArea(GroupBox1, chooseDropped(OpenDialog1, [this] { Button1Click(); }));
  drops->AddArea(GroupBox2, chooseDropped(OpenDialog2, [this] { Button2Click(); }));
}

// ---- Start-up ----

void TForm1::FormCreate() {
  const QString folder = QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + "/");
  OpenDialog1.InitialDir = folder;
  OpenDialog2.InitialDir = folder;
  UpdateSelectionLabel();
}

void TForm1::UpdateSelectionLabel() {
  Label3->SetCaption(QString::number(CountChecked()) + " of " +
                     QString::number(CheckListBox1->EntryCount()) + " items selected");
}

int TForm1::CountChecked() const { return CheckListBox1->CheckedCount(); }

void TForm1::SetAllChecked(bool value) { CheckListBox1->SetAllChecked(value); }

QString TForm1::AboutText() {
  return QString(
      "Velmora was written by its author for readers who collect the words they know.\n\r"
      "This program and its source code are distributed free and without any "
      "warranty.\n\r"
      "20. 11. 2009");
}

void TForm1::Button8Click() { ShowMessage(AboutText()); }

// ---- Comparison workflow ----

std::unique_ptr<TWordList> TForm1::LoadChosenFile(const TOpenDialog& dialog,
                                                  TWordList::TReading reading) const {
  TWaitCursor wait;
  return TWordList::CreateFromFile(PathFromQString(dialog.FileName), reading);
}

void TForm1::EnsureHeld(std::unique_ptr<TWordList>& list, const TOpenDialog& dialog,
                        TWordList::TReading reading, TLabel& label) {
  if (list) return;
  list = LoadChosenFile(dialog, reading);
  label.SetCaption(ItemsFound(*list));
}

void TForm1::ChooseFile(TOpenDialog& dialog, TWordList::TReading reading, QLineEdit& edit,
                        std::unique_ptr<TWordList>& list, TLabel& label) {
  const TFreedMemoryRelease release;  // of the lists let go, and of the file dialog
  if (!dialog.Execute()) return;
  // The edit box names the chosen file from now on, also when loading it fails, as the
  // dialog, the view button and the next comparison do.
  ShowChosenPath(edit, dialog.FileName);
  // The window paints itself once now, without the closed dialog and with the new path,
  // before reading the file blocks it. A repaint of the window does not reach into the
  // list's viewport, which is repainted on its own.
  repaint();
  CheckListBox1->viewport()->repaint();
  list = LoadChosenFile(dialog, reading);
  label.SetCaption(ItemsFound(*list));
  if (!OpenDialog1.FileName.isEmpty() && !OpenDialog2.FileName.isEmpty()) CompareFiles();
}

void TForm1::Button1Click() {
  ChooseFile(OpenDialog1, kDictionaryReading, *Edit1, DictionaryList, *Label1);
}

void TForm1::Button2Click() {
  ChooseFile(OpenDialog2, kCompareReading, *Edit2, CompareList, *Label2);
}

void TForm1::CompareFiles() {
  // A list that an earlier comparison released, or whose file failed to load, is read again
  // from the file its dialog remembers, so the comparison never works on a released list and
  // always sees the other file as it is now.
  EnsureHeld(DictionaryList, OpenDialog1, kDictionaryReading, *Label1);
  EnsureHeld(CompareList, OpenDialog2, kCompareReading, *Label2);

  CompareList->Subtract(*DictionaryList);
  CompareList->FillCheckList(*CheckListBox1);
  if (build_.listKeeping == TListKeeping::kReleaseAfterComparison) {
    CompareList.reset();
    DictionaryPath = DictionaryList->FileName();
    DictionaryList.reset();
  }
  SetAllChecked(true);
  UpdateSelectionLabel();
  Button6->setEnabled(true);
}

void TForm1::Button6Click() {
  const TFreedMemoryRelease release;  // of the lists and the text the append let go
  switch (build_.listKeeping) {
    case TListKeeping::kReleaseAfterComparison:
      return AddAndSaveToRememberedPath();
    case TListKeeping::kKeepBoth:
      return AddAndSaveToHeldDictionary();
  }
}

void TForm1::AddAndSaveToRememberedPath() {
  std::unique_ptr<TWordList> checked = TWordList::CreateFromChecked(*CheckListBox1);
  AppendChecked(*checked, DictionaryPath);
  CheckListBox1->RemoveAllEntries();
  checked.reset();
  ReloadDictionary();
}

void TForm1::AddAndSaveToHeldDictionary() {
  CompareList.reset();
  EnsureHeld(DictionaryList, OpenDialog1, kDictionaryReading, *Label1);
  std::unique_ptr<TWordList> checked = TWordList::CreateFromChecked(*CheckListBox1);
  checked->SetFileName(DictionaryList->FileName());
  AppendChecked(*checked, checked->FileName());
  CheckListBox1->RemoveAllEntries();
  checked.reset();
  DictionaryPath = DictionaryList->FileName();
  ReloadDictionary();
}

void TForm1::AppendChecked(const TWordList& checked, const std::filesystem::path& target) {
  TWaitCursor wait;
  checked.AppendToFile(target);
}

void TForm1::ReloadDictionary() {
  {
    TWaitCursor wait;
    DictionaryList = TWordList::CreateFromFile(DictionaryPath);
  }
  Label1->SetCaption(ItemsFound(*DictionaryList));
  // "Add and save" disables itself, mostly while it has the focus (after a click on it, or
  // Space or Enter on it). A focused button being disabled would hand the focus on to the next
  // one, "Cancel and exit", which then as the default button takes the next Enter or Space and
  // closes the window. The focus goes to the result list instead, empty by now, where those
  // keys do nothing.
  if (focusWidget() == Button6) CheckListBox1->setFocus(Qt::OtherFocusReason);
  Button6->setEnabled(false);
  UpdateSelectionLabel();
}

void TForm1::Button7Click() {
  if (build_.releaseListsBeforeExit) {
    DictionaryList.reset();
    CompareList.reset();
  }
  close();
}

void TForm1::BitBtn1Click() { ViewInNotepad(OpenDialog1); }

void TForm1::BitBtn2Click() { ViewInNotepad(OpenDialog2); }

void TForm1::ViewInNotepad(const TOpenDialog& dialog) {
  if (dialog.FileName.isEmpty()) return;
  Seams().openInEditor(PathFromQString(dialog.FileName), this);
}

// ---- Result list editing ----

void TForm1::Button3Click() {
  SetAllChecked(true);
  UpdateSelectionLabel();
}

void TForm1::Button4Click() {
  SetAllChecked(false);
  UpdateSelectionLabel();
}

void TForm1::Button5Click() {
  InvertChecked();
  UpdateSelectionLabel();
}

void TForm1::InvertChecked() { CheckListBox1->InvertChecked(); }

void TForm1::Button9Click() { DeleteSelectedWord(); }

void TForm1::Button10Click() { EditSelectedWord(); }

void TForm1::CheckListBox1ClickCheck() { UpdateSelectionLabel(); }

void TForm1::CheckListBox1Click() {
  const int index = CheckListBox1->ItemIndex();
  if (index >= 0) SetClipboardText(CheckListBox1->EntryText(index));
}

void TForm1::CheckListBox1KeyDown(int key) {
  if (key == Qt::Key_Return || key == Qt::Key_Enter)
    EditSelectedWord();
  else if (key == Qt::Key_Delete && build_.deleteKeyDeletes)
    DeleteSelectedWord();
}

void TForm1::CheckListBox1DblClick() { EditSelectedWord(); }

void TForm1::DeleteSelectedWord() {
  if (CheckListBox1->EntryCount() == 0) return;
  const int index = CheckListBox1->ItemIndex();
  CheckListBox1->DeleteSelected();
  // The entry that moved up into the gap becomes the selected one.
  CheckListBox1->SetItemIndex(index >= 0 && index < CheckListBox1->EntryCount() ? index : -1);
  UpdateSelectionLabel();
}

void TForm1::EditSelectedWord() {
  if (CheckListBox1->EntryCount() == 0) return;
  const int index = CheckListBox1->ItemIndex();
  if (index < 0) return;  // nothing selected: nothing to edit
  std::string text;
  do {
    const std::string& current = CheckListBox1->EntryText(index);
    text = InputBox("Edit word", "Edit word '" + current + "':", current);
  } while (text.empty());
  CheckListBox1->SetEntryText(index, std::move(text));
}

}  // namespace velmora

// SPDX-License-Identifier: MIT
// The result list control: a list view over entries of {text bytes, tick}.
//
// Only the user's actions raise events: a tick toggled with the mouse or the space bar raises
// ClickCheck, a selection moved with the mouse or the arrow keys raises Click. Whatever the
// program sets (ticks, texts, the selection) raises nothing. Bulk changes are one model reset
// or one dataChanged, and the number of ticked entries is kept as entries change, so a list of
// a million entries stays fluid.
#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "ResultList.h"

namespace velmora {

class TCheckListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  struct Entry {
    std::string text;
    bool checked = false;
    std::uint32_t foundAs = 0;  // for an edited entry: 1 + its place in foundAs_; else 0
  };

  using QAbstractListModel::QAbstractListModel;

  int Count() const { return static_cast<int>(entries_.size()); }
  int CheckedCount() const { return checkedCount_; }
  const std::string& Text(int row) const { return entries_[row].text; }
  bool Checked(int row) const { return entries_[row].checked; }

  void SetText(int row, std::string text);
  void SetChecked(int row, bool checked);
  void SetAllChecked(bool checked);
  void InvertChecked();
  void Append(std::string text);
  void Replace(std::vector<std::string> texts);
  void RemoveAt(int row);
  void Clear();
  // Where the entries' words occur in the compare file `source` as it was read (`identity`),
  // one per entry (Replace drops them); each entry's hint (the tooltip) is made from them when
  // it is asked for.
  void SetOccurrences(std::vector<TOccurrence> occurrences, std::filesystem::path source,
                      TFileIdentity identity);
  // The word entry `row` was found as: its text, unless that was edited.
  const std::string& FoundAs(int row) const;
  // Makes an entry's hint from its text, the word it was found as, where that occurs and the
  // file it occurs in, as that was when it was read; empty for no hint.
  using THintMaker = QString (*)(const std::string& text, const std::string& foundAs,
                                 const TOccurrence& occurrence, const std::filesystem::path& source,
                                 const TFileIdentity& identity);
  // What makes the entries' hints; without one the entries have none.
  void SetHintMaker(THintMaker hint) { hint_ = hint; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 signals:
  // The view's delegate toggled a tick: the user did it.
  void UserToggled(int row);

 private:
  void AllChanged(int role);

  std::vector<Entry> entries_;
  int checkedCount_ = 0;
  std::vector<TOccurrence> occurrences_;  // empty, or one per entry
  std::filesystem::path source_;
  TFileIdentity sourceIdentity_;
  std::vector<std::string> foundAs_;  // the texts that edited entries were found as
  THintMaker hint_ = nullptr;
};

// Draws the entries in rows of a fixed height, each as wide as the list, long texts elided.
class TCheckListDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  static constexpr int kRowHeight = 13;
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  using QStyledItemDelegate::initStyleOption;
};

class TCheckListBox : public QListView, public TResultList {
  Q_OBJECT
 public:
  explicit TCheckListBox(QWidget* parent = nullptr);

  TCheckListModel* Model() const { return model_; }

  // TResultList
  int EntryCount() const override { return model_->Count(); }
  const std::string& EntryText(int index) const override { return model_->Text(index); }
  bool EntryChecked(int index) const override { return model_->Checked(index); }
  void RemoveAllEntries() override;
  void AddEntry(std::string text) override;
  void ReplaceEntries(std::vector<std::string> texts) override;
  void SetEntryOccurrences(std::vector<TOccurrence> occurrences, std::filesystem::path source,
                           TFileIdentity identity) override;

  int CheckedCount() const { return model_->CheckedCount(); }
  void SetChecked(int index, bool checked) { model_->SetChecked(index, checked); }
  void SetAllChecked(bool checked) { model_->SetAllChecked(checked); }
  void InvertChecked() { model_->InvertChecked(); }
  // Puts a text; the entry keeps its tick and the selection stays.
  void SetEntryText(int index, std::string text) { model_->SetText(index, std::move(text)); }

  // The selected entry, -1 when none is.
  int ItemIndex() const;
  // Selects entry `index` (-1: none) without raising Click.
  void SetItemIndex(int index);
  // Deletes the selected entry, if any; afterwards nothing is selected.
  void DeleteSelected();

  // Where the tick box of entry `index` is drawn, in viewport coordinates.
  QRect CheckBoxRect(int index) const;

 signals:
  void ClickCheck();
  void Click();
  void DblClick();
  void KeyDown(int key);
  // The list took the focus (for assistive technology, which then names the current entry).
  void FocusEntered();

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
  void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                   const QList<int>& roles) override;

 private:
  // Marks the span of a user's input; selection changes inside it are the user's.
  class UserInput;

  TCheckListModel* model_;
  TCheckListDelegate* delegate_;
  int userInput_ = 0;
  bool programSelects_ = false;
};

}  // namespace velmora

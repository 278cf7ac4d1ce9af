// SPDX-License-Identifier: MIT
#include "CheckListBox.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "Encoding.h"

namespace velmora {

namespace {

// The text a row shows. A row holds far fewer characters than this, so the view elides the
// cut text just as it would elide the whole entry; converting, measuring and drawing it then
// cost the same for an entry of any length. The entry itself stays whole.
constexpr std::size_t kShownBytes = 256;

QString ShownText(const std::string& text) {
  if (text.size() <= kShownBytes) return TextToQString(text);
  return TextToQString(text.substr(0, kShownBytes)) + QChar(0x2026);  // an ellipsis
}

}  // namespace

// ---- TCheckListModel ----

void TCheckListModel::SetText(int row, std::string text) {
  Entry& entry = entries_[row];
  if (entry.foundAs == 0 && !occurrences_.empty()) {
    foundAs_.push_back(std::move(entry.text));
    entry.foundAs = static_cast<std::uint32_t>(foundAs_.size());
  }
  entry.text = std::move(text);
  const QModelIndex at = index(row);
  emit dataChanged(at, at, {Qt::DisplayRole});
}

void TCheckListModel::SetChecked(int row, bool checked) {
  Entry& entry = entries_[row];
  if (entry.checked == checked) return;
  entry.checked = checked;
  checkedCount_ += checked ? 1 : -1;
  const QModelIndex at = index(row);
  emit dataChanged(at, at, {Qt::CheckStateRole});
}

void TCheckListModel::SetAllChecked(bool checked) {
  for (Entry& entry : entries_) entry.checked = checked;
  checkedCount_ = checked ? Count() : 0;
  AllChanged(Qt::CheckStateRole);
}

void TCheckListModel::InvertChecked() {
  for (Entry& entry : entries_) entry.checked = !entry.checked;
  checkedCount_ = Count() - checkedCount_;
  AllChanged(Qt::CheckStateRole);
}

void TCheckListModel::Append(std::string text) {
  const int row = Count();
  beginInsertRows({}, row, row);
  if (!occurrences_.empty()) occurrences_.emplace_back();  // nothing known of it
  entries_.push_back({std::move(text), false});
  endInsertRows();
}

void TCheckListModel::Replace(std::vector<std::string> texts) {
  std::vector<Entry> entries(texts.size());  // unticked, none edited
  for (std::size_t i = 0; i < texts.size(); ++i) entries[i].text = std::move(texts[i]);
  beginResetModel();
  entries_ = std::move(entries);
  checkedCount_ = 0;
  occurrences_.clear();
  source_.clear();
  sourceIdentity_ = {};
  foundAs_.clear();
  endResetModel();
}

void TCheckListModel::RemoveAt(int row) {
  beginRemoveRows({}, row, row);
  if (entries_[row].checked) --checkedCount_;
  if (!occurrences_.empty()) occurrences_.erase(occurrences_.begin() + row);
  entries_.erase(entries_.begin() + row);
  endRemoveRows();
}

void TCheckListModel::Clear() {
  beginResetModel();
  entries_.clear();
  entries_.shrink_to_fit();
  checkedCount_ = 0;
  occurrences_ = {};
  source_.clear();
  sourceIdentity_ = {};
  foundAs_ = {};
  endResetModel();
}

void TCheckListModel::SetOccurrences(std::vector<TOccurrence> occurrences,
                                     std::filesystem::path source, TFileIdentity identity) {
  if (occurrences.size() != entries_.size()) occurrences.clear();
  occurrences_ = std::move(occurrences);
  source_ = std::move(source);
  sourceIdentity_ = identity;
}

const std::string& TCheckListModel::FoundAs(int row) const {
  const Entry& entry = entries_[row];
  return entry.foundAs == 0 ? entry.text : foundAs_[entry.foundAs - 1];
}

void TCheckListModel::AllChanged(int role) {
  if (entries_.empty()) return;
  emit dataChanged(index(0), index(Count() - 1), {role});
}

int TCheckListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : Count();
}

QVariant TCheckListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= Count()) return {};
  const Entry& entry = entries_[index.row()];
  switch (role) {
    case Qt::DisplayRole:
      return ShownText(entry.text);
    case Qt::CheckStateRole:
      return static_cast<int>(entry.checked ? Qt::Checked : Qt::Unchecked);
    case Qt::ToolTipRole: {
      if (occurrences_.empty() || !hint_) return {};
      const QString hint = hint_(entry.text, FoundAs(index.row()), occurrences_[index.row()],
                                 source_, sourceIdentity_);
      return hint.isEmpty() ? QVariant() : QVariant(hint);
    }
    default:
      return {};
  }
}

bool TCheckListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= Count()) return false;
  SetChecked(index.row(), value.toInt() == Qt::Checked);
  emit UserToggled(index.row());
  return true;
}

Qt::ItemFlags TCheckListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable |
         Qt::ItemNeverHasChildren;
}

// ---- TCheckListDelegate ----

QSize TCheckListDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  // Nothing is measured: the list stretches every row to its own width, and an entry too long
  // for it is elided at the right edge. So the list never scrolls sideways, and a long entry
  // costs no more than a short one.
  return {0, kRowHeight};
}

// ---- TCheckListBox ----

class TCheckListBox::UserInput {
 public:
  explicit UserInput(TCheckListBox& box) : box_(box) { ++box_.userInput_; }
  ~UserInput() { --box_.userInput_; }

 private:
  TCheckListBox& box_;
};

TCheckListBox::TCheckListBox(QWidget* parent)
    : QListView(parent),
      model_(new TCheckListModel(this)),
      delegate_(new TCheckListDelegate(this)) {
  setModel(model_);
  setItemDelegate(delegate_);
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setDragEnabled(false);
  setSpacing(0);
  connect(model_, &TCheckListModel::UserToggled, this, [this] { emit ClickCheck(); });
}

void TCheckListBox::RemoveAllEntries() { model_->Clear(); }

void TCheckListBox::AddEntry(std::string text) { model_->Append(std::move(text)); }

void TCheckListBox::ReplaceEntries(std::vector<std::string> texts) {
  model_->Replace(std::move(texts));
}

void TCheckListBox::SetEntryOccurrences(std::vector<TOccurrence> occurrences,
                                        std::filesystem::path source, TFileIdentity identity) {
  model_->SetOccurrences(std::move(occurrences), std::move(source), identity);
}

int TCheckListBox::ItemIndex() const {
  const QModelIndexList rows = selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.first().row();
}

void TCheckListBox::SetItemIndex(int index) {
  const bool before = programSelects_;
  programSelects_ = true;
  if (index >= 0 && index < model_->Count()) {
    selectionModel()->setCurrentIndex(model_->index(index), QItemSelectionModel::ClearAndSelect);
  } else {
    selectionModel()->clear();
  }
  programSelects_ = before;
}

void TCheckListBox::DeleteSelected() {
  const int index = ItemIndex();
  if (index < 0) return;
  const bool before = programSelects_;
  programSelects_ = true;
  model_->RemoveAt(index);
  selectionModel()->clear();
  programSelects_ = before;
}

QRect TCheckListBox::CheckBoxRect(int index) const {
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  const QModelIndex at = model_->index(index);
  option.rect = visualRect(at);
  delegate_->initStyleOption(&option, at);
  return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
}

void TCheckListBox::focusInEvent(QFocusEvent* event) {
  QListView::focusInEvent(event);
  emit FocusEntered();
}

void TCheckListBox::keyPressEvent(QKeyEvent* event) {
  // The handler sees the key first; it does not consume it, so the list's own handling
  // (moving the selection, toggling a tick) still takes place.
  emit KeyDown(event->key());
  UserInput input(*this);
  const QModelIndex current = currentIndex();
  if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier && current.isValid()) {
    // The space bar toggles the current entry's tick, as a click on its box does.
    model_->setData(current, model_->Checked(current.row()) ? Qt::Unchecked : Qt::Checked,
                    Qt::CheckStateRole);
    event->accept();
    return;
  }
  QListView::keyPressEvent(event);
}

void TCheckListBox::mousePressEvent(QMouseEvent* event) {
  UserInput input(*this);
  // A press on an entry's tick box selects the entry too, as a press on its text does; the
  // view alone would only toggle the tick.
  const QPoint point = event->position().toPoint();
  const QModelIndex at = indexAt(point);
  if (at.isValid() && event->button() == Qt::LeftButton && at.row() != ItemIndex() &&
      CheckBoxRect(at.row()).contains(point))
    selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
  QListView::mousePressEvent(event);
}

void TCheckListBox::mouseMoveEvent(QMouseEvent* event) {
  UserInput input(*this);
  QListView::mouseMoveEvent(event);
}

void TCheckListBox::mouseReleaseEvent(QMouseEvent* event) {
  UserInput input(*this);
  QListView::mouseReleaseEvent(event);
}

void TCheckListBox::mouseDoubleClickEvent(QMouseEvent* event) {
  {
    UserInput input(*this);
    QListView::mouseDoubleClickEvent(event);
  }
  emit DblClick();
}

void TCheckListBox::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                const QList<int>& roles) {
  // A tick never changes the size of a row, yet QListView lays out every row again on any
  // change of data, and for a range of rows the item view looks at each row's rectangle:
  // with a million entries either costs more than the tick itself. Repainting is all a
  // change of ticks needs (the list has no editors to update).
  if (roles == QList<int>{Qt::CheckStateRole}) {
    if (topLeft == bottomRight)
      QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    else
      viewport()->update();
    return;
  }
  QListView::dataChanged(topLeft, bottomRight, roles);
}

void TCheckListBox::selectionChanged(const QItemSelection& selected,
                                     const QItemSelection& deselected) {
  QListView::selectionChanged(selected, deselected);
  if (userInput_ > 0 && !programSelects_) emit Click();
}

}  // namespace velmora

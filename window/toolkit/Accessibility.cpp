// SPDX-License-Identifier: MIT
#include "Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <map>
#include <memory>
#include <vector>

#include "CheckListBox.h"
#include "Controls.h"

namespace velmora {

namespace {

// The dynamic properties that tie a counter label and the control it counts for, each
// naming the other by its object name.
constexpr char kCountsFor[] = "velmoraCountsFor";
constexpr char kCountedBy[] = "velmoraCountedBy";

QWidget* Named(const QWidget& widget, const char* property) {
  const QString name = widget.property(property).toString();
  return name.isEmpty() ? nullptr : widget.window()->findChild<QWidget*>(name);
}

// The control that `label` counts for, if it is a counter.
QWidget* CountedControl(const QWidget& label) { return Named(label, kCountsFor); }

// The counter label that counts for `control`, if any.
QWidget* CounterOf(const QWidget& control) { return Named(control, kCountedBy); }

// What a counter says when its count changes: a notification inside the counter, named by the
// counter's text. Made once per counter, when assistive technology first asks for it.
class TAccessibleCountNotice : public QAccessibleInterface {
 public:
  explicit TAccessibleCountNotice(TLabel* label) : label_(label) {}

  bool isValid() const override { return label_; }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return label_ ? label_->window()->windowHandle() : nullptr; }

  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(label_.data());
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }

  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name && label_ ? label_->text() : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    return label_ ? QRect(label_->mapToGlobal(QPoint(0, 0)), label_->size()) : QRect();
  }
  QAccessible::Role role() const override { return QAccessible::Notification; }
  QAccessible::State state() const override {
    QAccessible::State state;
    state.readOnly = true;
    if (!label_ || !label_->isVisible()) state.invisible = true;
    return state;
  }

 private:
  QPointer<TLabel> label_;
};

// A counter label: read out by its text, related to the control it counts for, and heard
// when its count changes.
//
// Qt 6.4's relations know labels and the controls they name (Label, Labelled) and
// controllers, nothing that describes a control. Each counter says "label for" its control,
// and each control's description starts with the count. The edit boxes do not say "labelled
// by" their counters: screen readers would read the count in place of the box's name, and
// they read the description when the box takes the focus. The list does (TAccessibleCheckList):
// the focus goes on to an entry at once, and of the list around it a screen reader reads its
// label, not its description.
//
// A screen reader reads out a changed name or description only of the control it is on, and
// the counters change while the user is on a button. What it reads out wherever the user is
// is a notification that shows (AnnounceCount): each counter is a status bar with a
// notification inside, whose role a screen reader leaves unsaid there, so that it says the
// count and nothing else.
class TAccessibleCounter : public QAccessibleWidget {
 public:
  explicit TAccessibleCounter(TLabel* label) : QAccessibleWidget(label, QAccessible::StatusBar) {}

  ~TAccessibleCounter() override {
    if (notice_) QAccessible::deleteAccessibleInterface(notice_);
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
      return static_cast<const TLabel*>(widget())->text();
    return QAccessibleWidget::text(t);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    return state;
  }

  int childCount() const override { return isValid() ? 1 : 0; }
  QAccessibleInterface* child(int index) const override {
    if (index != 0 || !isValid()) return nullptr;
    if (!notice_)
      notice_ = QAccessible::registerAccessibleInterface(
          new TAccessibleCountNotice(static_cast<TLabel*>(widget())));
    return QAccessible::accessibleInterface(notice_);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child && notice_ && child == QAccessible::accessibleInterface(notice_) ? 0 : -1;
  }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
      QAccessible::Relation match) const override {
    auto relations = QAccessibleWidget::relations(match);
    if (match & QAccessible::Labelled) {
      if (QWidget* control = CountedControl(*widget())) {
        if (QAccessibleInterface* target = QAccessible::queryAccessibleInterface(control))
          relations.append({target, QAccessible::Labelled});
      }
    }
    return relations;
  }

 private:
  mutable QAccessible::Id notice_ = 0;
};

// Whether the keyboard focus lies on `control` or inside it.
bool HasFocusIn(const QWidget& control) {
  const QWidget* focus = QApplication::focusWidget();
  return focus && (focus == &control || control.isAncestorOf(focus));
}

// Tells assistive technology the count of `label` once the handler that changed it is done
// and the label's window is the active window: however often the handler sets it, the count
// is announced once, as it stands then; and it comes after what a screen reader says about the
// window when it becomes active again (after a file dialog), which would cut it off. Not while
// the focus lies on the counted control: a screen reader there hears the change there (the
// tick of the entry, the count as the label of the list the focus has just entered).
constexpr const char* kCountPending = "velmoraCountPending";

void DeliverCount(TLabel& label) {
  if (label.isVisible() && QApplication::activeWindow() != label.window()) {
    // Once more as soon as the window is active (and Qt has told of that).
    auto waiting = std::make_shared<QMetaObject::Connection>();
    *waiting =
        QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &label, [&label, waiting] {
          if (QApplication::activeWindow() != label.window()) return;
          QObject::disconnect(*waiting);
          QMetaObject::invokeMethod(
              &label, [&label] { DeliverCount(label); }, Qt::QueuedConnection);
        });
    return;
  }
  label.setProperty(kCountPending, false);
  const QWidget* control = CountedControl(label);
  if (!QAccessible::isActive() || !label.isVisible() || (control && HasFocusIn(*control))) return;
  QAccessibleEvent event(&label, QAccessible::ObjectShow);
  event.setChild(0);
  QAccessible::updateAccessibility(&event);
}

void AnnounceCount(TLabel& label) {
  if (!QAccessible::isActive() || label.property(kCountPending).toBool()) return;
  label.setProperty(kCountPending, true);
  QMetaObject::invokeMethod(
      &label, [&label] { DeliverCount(label); }, Qt::QueuedConnection);
}

// Tells assistive technology that the focus lies on the current entry of `list`, if it has
// one: the entry whose tick the space bar toggles.
void CurrentEntryFocused(TCheckListBox& list) {
  const QModelIndex current = list.currentIndex();
  if (!QAccessible::isActive() || !current.isValid()) return;
  QAccessibleEvent event(&list, QAccessible::Focus);
  event.setChild(current.row());
  QAccessible::updateAccessibility(&event);
}

// One entry of the result list: a tick box named by the entry's text.
//
// Qt's own item interface makes the rows list items whose tick only shows when it is set:
// its bridge to AT-SPI passes "checked" on but not "checkable", so an unticked word says
// nothing about a tick at all. As tick boxes, ticked and unticked entries are told apart, and
// a screen reader announces a change of tick of the entry it is on.
class TAccessibleEntry : public QAccessibleInterface,
                         public QAccessibleActionInterface,
                         public QAccessibleTableCellInterface {
 public:
  TAccessibleEntry(TCheckListBox* list, const QModelIndex& index) : list_(list), index_(index) {}

  TCheckListBox* List() const { return list_.data(); }
  // The entry's row now, -1 once it is gone.
  int Row() const { return index_.isValid() ? index_.row() : -1; }

  bool isValid() const override { return list_ && index_.isValid(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return list_ ? list_->window()->windowHandle() : nullptr; }

  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(list_.data());
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }

  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Name || !isValid()) return {};
    return index_.data(Qt::DisplayRole).toString();
  }
  void setText(QAccessible::Text, const QString&) override {}

  QRect rect() const override {
    if (!isValid()) return {};
    QRect r = list_->visualRect(index_);
    if (!r.isNull()) r.moveTopLeft(list_->viewport()->mapToGlobal(r.topLeft()));
    return r;
  }

  QAccessible::Role role() const override { return QAccessible::CheckBox; }

  QAccessible::State state() const override {
    QAccessible::State state;
    if (!isValid()) return state;
    const QRect shown(list_->viewport()->mapToGlobal(QPoint(0, 0)), list_->viewport()->size());
    if (!shown.intersects(rect())) state.invisible = true;
    if (!list_->isEnabled()) state.disabled = true;
    state.focusable = true;
    state.selectable = true;
    state.selected = list_->selectionModel()->isSelected(index_);
    state.focused = list_->currentIndex() == index_;
    state.checkable = true;
    state.checked = index_.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    return state;
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    if (type == QAccessible::TableCellInterface)
      return static_cast<QAccessibleTableCellInterface*>(this);
    return nullptr;
  }

  // QAccessibleActionInterface: "Toggle" ticks or unticks the entry, as the space bar does.
  QStringList actionNames() const override { return {toggleAction()}; }
  void doAction(const QString& action) override {
    if (action != toggleAction() || !isValid()) return;
    const bool checked = index_.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    list_->model()->setData(index_, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

  // QAccessibleTableCellInterface: a cell of the list's one column.
  bool isSelected() const override {
    return isValid() && list_->selectionModel()->isSelected(index_);
  }
  QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
  QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
  int columnIndex() const override { return 0; }
  int rowIndex() const override { return Row(); }
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QAccessibleInterface* table() const override { return parent(); }

 private:
  QPointer<TCheckListBox> list_;
  QPersistentModelIndex index_;
};

// The result list: a list whose children are its entries, one column of a table.
//
// An entry's interface is made when assistive technology first asks for it and kept, under
// one id, as long as the entry exists; rows inserted or removed above it move it along.
class TAccessibleCheckList : public QAccessibleWidget, public QAccessibleTableInterface {
 public:
  explicit TAccessibleCheckList(TCheckListBox* list) : QAccessibleWidget(list, QAccessible::List) {
    const QAbstractItemModel* model = list->model();
    auto follow = [this] { FollowRows(); };
    connections_ = {
        QObject::connect(model, &QAbstractItemModel::rowsInserted, list, follow),
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, list, follow),
        QObject::connect(model, &QAbstractItemModel::rowsMoved, list, follow),
        QObject::connect(model, &QAbstractItemModel::modelReset, list, follow),
        QObject::connect(model, &QAbstractItemModel::layoutChanged, list, follow),
        // Assistive technology hears of changed ticks and texts whichever way they change.
        QObject::connect(model, &QAbstractItemModel::dataChanged, list,
                         [this](const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                const QList<int>& roles) {
                           if (QAccessible::isActive())
                             EntriesChanged(topLeft.row(), bottomRight.row(), roles);
                         }),
        // Qt tells assistive technology that the list has the focus once the list's focus
        // event returns; the entry under the focus frame is told next, so that a screen
        // reader is on the entry that the space bar ticks and hears its tick change.
        QObject::connect(
            list, &TCheckListBox::FocusEntered, list,
            [list] {
              if (list->hasFocus()) CurrentEntryFocused(*list);
            },
            Qt::QueuedConnection),
    };
  }

  ~TAccessibleCheckList() override {
    for (const QMetaObject::Connection& connection : connections_) QObject::disconnect(connection);
    for (const auto& [row, id] : entries_) QAccessible::deleteAccessibleInterface(id);
  }

  TCheckListBox* List() const { return static_cast<TCheckListBox*>(widget()); }

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  int childCount() const override { return isValid() ? List()->EntryCount() : 0; }

  QAccessibleInterface* child(int index) const override {
    if (!isValid() || index < 0 || index >= List()->EntryCount()) return nullptr;
    if (const auto it = entries_.find(index); it != entries_.end())
      return QAccessible::accessibleInterface(it->second);
    auto* entry = new TAccessibleEntry(List(), List()->model()->index(index, 0));
    entries_.emplace(index, QAccessible::registerAccessibleInterface(entry));
    return entry;
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    const auto* entry = dynamic_cast<const TAccessibleEntry*>(child);
    return entry && entry->List() == List() ? entry->Row() : -1;
  }

  QAccessibleInterface* childAt(int x, int y) const override {
    if (!isValid()) return nullptr;
    const QModelIndex at = List()->indexAt(List()->viewport()->mapFromGlobal(QPoint(x, y)));
    return at.isValid() ? child(at.row()) : nullptr;
  }

  QAccessibleInterface* focusChild() const override {
    if (!isValid()) return nullptr;
    const QModelIndex current = List()->currentIndex();
    return current.isValid() ? child(current.row()) : nullptr;
  }

  // Labelled by the counter, so that a screen reader entering the list hears the count: of the
  // list around the entry that takes the focus it reads the label. An empty list takes the
  // focus itself and is read with its description, which starts with the count already: it
  // keeps its own name then, so that the count is said once.
  QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
      QAccessible::Relation match) const override {
    auto relations = QAccessibleWidget::relations(match);
    if ((match & QAccessible::Label) && isValid() && List()->EntryCount() > 0) {
      if (QWidget* counter = CounterOf(*List())) {
        if (QAccessibleInterface* label = QAccessible::queryAccessibleInterface(counter))
          relations.append({label, QAccessible::Label});
      }
    }
    return relations;
  }

  // QAccessibleTableInterface
  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  QAccessibleInterface* cellAt(int row, int column) const override {
    return column == 0 ? child(row) : nullptr;
  }
  int selectedCellCount() const override { return static_cast<int>(SelectedRows().size()); }
  QList<QAccessibleInterface*> selectedCells() const override {
    QList<QAccessibleInterface*> cells;
    for (int row : SelectedRows()) cells.append(child(row));
    return cells;
  }
  QString columnDescription(int) const override { return {}; }
  QString rowDescription(int) const override { return {}; }
  int selectedColumnCount() const override { return 0; }
  int selectedRowCount() const override { return static_cast<int>(SelectedRows().size()); }
  int columnCount() const override { return 1; }
  int rowCount() const override { return childCount(); }
  QList<int> selectedColumns() const override { return {}; }
  QList<int> selectedRows() const override { return SelectedRows(); }
  bool isColumnSelected(int) const override { return false; }
  bool isRowSelected(int row) const override { return SelectedRows().contains(row); }
  bool selectRow(int row) override {
    if (!isValid() || row < 0 || row >= List()->EntryCount()) return false;
    List()->selectionModel()->select(List()->model()->index(row, 0),
                                     QItemSelectionModel::ClearAndSelect);
    return true;
  }
  bool selectColumn(int) override { return false; }
  // As for the user, the one selected entry can be replaced by another, not unselected.
  bool unselectRow(int) override { return false; }
  bool unselectColumn(int) override { return false; }
  // The entries follow the model's own signals (FollowRows), whether or not assistive
  // technology was listening when the rows changed.
  void modelChange(QAccessibleTableModelChangeEvent*) override {}

  // Announces changed ticks and texts of the entries first..last that assistive technology
  // knows, and of the current entry.
  void EntriesChanged(int first, int last, const QList<int>& roles) {
    if (!isValid()) return;
    const bool ticks = roles.isEmpty() || roles.contains(Qt::CheckStateRole);
    const bool texts = roles.isEmpty() || roles.contains(Qt::DisplayRole);
    std::vector<int> rows;
    for (auto it = entries_.lower_bound(first); it != entries_.end() && it->first <= last; ++it)
      rows.push_back(it->first);
    const int current = List()->currentIndex().row();
    if (ticks && current >= first && current <= last && !entries_.count(current))
      rows.push_back(current);
    // Sending an event may make the interface of the current entry, so not while iterating.
    for (int row : rows) {
      if (ticks) {
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(List(), changed);
        event.setChild(row);
        QAccessible::updateAccessibility(&event);
      }
      if (texts) {
        QAccessibleEvent event(List(), QAccessible::NameChanged);
        event.setChild(row);
        QAccessible::updateAccessibility(&event);
      }
    }
  }

 private:
  QList<int> SelectedRows() const {
    QList<int> rows;
    if (!isValid()) return rows;
    for (const QModelIndex& index : List()->selectionModel()->selectedRows())
      rows.append(index.row());
    return rows;
  }

  // Files each known entry under its row now, and lets go of those whose entry is gone.
  void FollowRows() const {
    if (entries_.empty()) return;
    std::map<int, QAccessible::Id> moved;
    for (const auto& [row, id] : entries_) {
      const auto* entry =
          static_cast<const TAccessibleEntry*>(QAccessible::accessibleInterface(id));
      if (entry && entry->Row() >= 0 && moved.emplace(entry->Row(), id).second) continue;
      QAccessible::deleteAccessibleInterface(id);
    }
    entries_.swap(moved);
  }

  mutable std::map<int, QAccessible::Id> entries_;  // by row
  std::vector<QMetaObject::Connection> connections_;
};

QAccessibleInterface* CreateAccessible(const QString& className, QObject* object) {
  if (className == QLatin1String(TCheckListBox::staticMetaObject.className()))
    return new TAccessibleCheckList(static_cast<TCheckListBox*>(object));
  if (className == QLatin1String(TLabel::staticMetaObject.className()))
    return new TAccessibleCounter(static_cast<TLabel*>(object));
  return nullptr;
}

}  // namespace

void InstallAccessibleInterfaces() { QAccessible::installFactory(CreateAccessible); }

void TieCounter(TLabel& label, QWidget& control) {
  label.setProperty(kCountsFor, control.objectName());
  control.setProperty(kCountedBy, label.objectName());
  // The control's description starts with the counter's current text, followed by its own
  // description; a screen reader reads it when the user reaches the control.
  const QString own = control.accessibleDescription();
  auto describe = [&label, &control, own] {
    control.setAccessibleDescription(own.isEmpty() ? label.text() : label.text() + ". " + own);
  };
  describe();
  QObject::connect(&label, &TLabel::CaptionChanged, &control, describe);
  QObject::connect(&label, &TLabel::CaptionChanged, &label, [&label] { AnnounceCount(label); });
}

}  // namespace velmora

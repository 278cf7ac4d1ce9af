// SPDX-License-Identifier: MIT
// What assistive technology (screen readers) gets from the window: a name for every control,
// the result list's entries as tick boxes that say whether they are ticked and announce a
// change of tick, and the three counters tied to the controls they count for.
#pragma once

#include <QList>

class QWidget;

namespace velmora {

class TCheckListBox;

// Makes the result list and the counter labels answer assistive technology through this
// program's own accessible interfaces. Call it before those controls are created: Qt makes a
// control's interface the first time anything asks for it, which may be while it is built.
void InstallAccessibleInterfaces();

// Gives the controls of the main window `form` that need one, found by their object names,
// an accessible name and description, and ties each counter label to the control it counts
// for: the counter's text becomes part of that control's accessible description, kept up to
// date, and the label's relations name that control. The others keep the names Qt gives them.
void SetAccessibleNames(QWidget& form);

// Tells assistive technology that entries `first` to `last` of `list` changed in `roles` (all
// roles when empty): a tick changed state, a text changed name. Only entries that assistive
// technology has been shown can be out of date, so only those, and the current entry, are
// announced: a bulk change of a million ticks costs no more than the entries on view.
void NotifyEntriesChanged(TCheckListBox& list, int first, int last, const QList<int>& roles);

// Tells assistive technology that the focus lies on the current entry of `list`, if it has
// one: the entry whose tick the space bar toggles.
void NotifyCurrentEntryFocused(TCheckListBox& list);

}  // namespace velmora

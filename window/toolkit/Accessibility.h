// SPDX-License-Identifier: MIT
// What assistive technology (screen readers) gets from the window: a name for every control,
// the result list's entries as tick boxes that say whether they are ticked and announce a
// change of tick, and the three counters tied to the controls they count for.
#pragma once

class QWidget;

namespace velmora {

// Makes the result list and the counter labels answer assistive technology through this
// program's own accessible interfaces. The result list's interface follows the list's own
// signals: changes of its entries' ticks and texts, and the focus coming to the list. Call it
// before those controls are created: Qt makes a control's interface the first time anything asks
// for it, which may be while it is built.
void InstallAccessibleInterfaces();

// Gives the controls of the main window `form` that need one, found by their object names,
// an accessible name and description, and ties each counter label to the control it counts
// for: the counter's text becomes part of that control's accessible description, kept up to
// date, and the label's relations name that control. The others keep the names Qt gives them.
void SetAccessibleNames(QWidget& form);

}  // namespace velmora

// SPDX-License-Identifier: MIT
// What assistive technology (screen readers) gets from the window beyond the names and
// descriptions the window gives its controls: the result list's entries as tick boxes that say
// whether they are ticked and announce a change of tick, and the three counters tied to the
// controls they count for.
#pragma once

class QWidget;

namespace velmora {

class TLabel;

// Makes the result list and the counter labels answer assistive technology through this
// program's own accessible interfaces. The result list's interface follows the list's own
// signals: changes of its entries' ticks and texts, and the focus coming to the list. Call it
// before those controls are created: Qt makes a control's interface the first time anything asks
// for it, which may be while it is built.
void InstallAccessibleInterfaces();

// Ties the counter `label` to the control it counts for, both named (objectName) and in one
// window: the counter's text becomes the start of that control's accessible description,
// kept up to date, and the label's relations name that control. Call it once the control has
// its own accessible description, if any.
void TieCounter(TLabel& label, QWidget& control);

}  // namespace velmora

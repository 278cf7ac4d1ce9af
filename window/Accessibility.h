// SPDX-License-Identifier: MIT
// Names for assistive technology (screen readers): what each control of the window is
// called when it has no text of its own, or when its text says too little ("...", a picture).
#pragma once

class QWidget;

namespace velmora {

// Gives the controls of the main window `form` that need one, found by their object names,
// an accessible name and description. The others keep the names Qt gives them.
void SetAccessibleNames(QWidget& form);

}  // namespace velmora

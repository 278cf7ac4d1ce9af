// SPDX-License-Identifier: MIT
#include "Accessibility.h"

#include <QWidget>

namespace velmora {

namespace {

struct TAccessibleText {
  const char* objectName;
  const char* name;
  const char* description;  // empty: the control's hint, which Qt reads out by default
};

// Group boxes, labels and buttons with words on them are named by their own text, which Qt
// reads out. The buttons "..." and the two picture buttons look alike; their descriptions
// tell which file they act on.
constexpr TAccessibleText kTexts[] = {
    {"Edit1", "Dictionary file", ""},
    {"Button1", "Choose dictionary file", "Chooses the file of the words you already know"},
    {"BitBtn1", "View file in Notepad", "Opens the dictionary file in the text editor"},
    {"Edit2", "File to compare", ""},
    {"Button2", "Choose file to compare", "Chooses the file to search for unknown words"},
    {"BitBtn2", "View file in Notepad", "Opens the file to compare in the text editor"},
    {"CheckListBox1", "Unknown words", "Ticked words are added to the dictionary file"},
};

}  // namespace

void SetAccessibleNames(QWidget& form) {
  for (const TAccessibleText& text : kTexts) {
    QWidget* widget = form.findChild<QWidget*>(text.objectName);
    if (!widget) continue;
    widget->setAccessibleName(text.name);
    if (*text.description) widget->setAccessibleDescription(text.description);
  }
}

}  // namespace velmora

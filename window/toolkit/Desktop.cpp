// SPDX-License-Identifier: MIT
// The clipboard and the wait cursor; the text editor is started by Desktop_unix.cpp or
// Desktop_win.cpp.
#include "Desktop.h"

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "Encoding.h"

namespace velmora {

void SetClipboardText(const std::string& text) {
  QGuiApplication::clipboard()->setText(TextToQString(text));
}

TWaitCursor::TWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }

TWaitCursor::~TWaitCursor() { QGuiApplication::restoreOverrideCursor(); }

TFreedMemoryRelease::~TFreedMemoryRelease() {
#ifdef __GLIBC__
  // Also hands back the free pages inside the heaps and arenas, not only those at their ends.
  malloc_trim(0);
#endif
}

}  // namespace velmora

// SPDX-License-Identifier: MIT
// Loaded into an installed program with LD_PRELOAD by scripts/package-tests.sh. Once the
// program's window is on screen it prints the window's title and size and Qt's text for a
// Cancel button (in the user's language) on stderr, and then
// closes it through the platform window, the path a click on the close box takes. The
// program itself is run unchanged: it has no test hooks.
//
// It is built by that script rather than as a CMake target because it belongs to the installed
// package, not to the build tree: the script compiles it against the system's Qt (the Qt the
// package's programs load) after the package is installed, independently of whichever build
// folder, compiler or sanitizer options the test build uses. A preload library built with
// AddressSanitizer could not be loaded into the uninstrumented installed programs.
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <cstdio>

namespace {

class CloseWhenExposed : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Expose || seen_) return false;
    auto* window = qobject_cast<QWindow*>(watched);
    if (!window || !window->isTopLevel() || !window->isExposed()) return false;
    seen_ = true;
    std::fprintf(stderr, "smoke: window \"%s\" %dx%d exposed\n", qPrintable(window->title()),
                 window->width(), window->height());
    // Qt's own text for a Cancel button, as the program's file dialog would show it: Qt's
    // translation for the user's language when the program has loaded Qt's translations.
    std::fprintf(stderr, "smoke: Qt's Cancel reads \"%s\"\n",
                 qPrintable(QCoreApplication::translate("QPlatformTheme", "Cancel")));
    // Close from the event loop, not from inside the expose event.
    QPointer<QWindow> target(window);
    QTimer::singleShot(100, this, [target] {
      if (!target) return;
      std::fprintf(stderr, "smoke: closing the window\n");
      target->close();
    });
    return false;
  }

 private:
  bool seen_ = false;
};

void WatchForTheWindow() {
  QCoreApplication* app = QCoreApplication::instance();
  app->installEventFilter(new CloseWhenExposed(app));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(WatchForTheWindow)

// SPDX-License-Identifier: MIT
// The application object, its error box and the one way handlers are connected.
//
// Every handler of the window is connected through SafeConnect: whatever a handler throws is
// caught at its connection and shown in the error box, and the event loop goes on with the next
// event. Exceptions never unwind through Qt's own frames. TApplication::notify is the backstop
// for anything thrown outside such a connection.
#pragma once

#include <QApplication>
#include <QString>

#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

class QDialog;
class QFileDialog;
class QWidget;

namespace velmora {

// The places where the program waits for a person or leaves the process. Tests replace these;
// everything else in a test is the real thing.
struct TSeams {
  // Shows a fully built modal dialog (message box, error box, input prompt) and returns its
  // result code. The default runs the dialog's own event loop.
  std::function<int(QDialog&)> execDialog;
  // Lets the user pick a name in a fully built file dialog; empty when cancelled.
  std::function<QString(QFileDialog&)> chooseFile;
  // Opens a file in the text editor.
  std::function<void(const std::filesystem::path& file, QWidget* owner)> openInEditor;

  static TSeams Defaults();
};

// The seams in use; tests assign to it and restore TSeams::Defaults() afterwards.
TSeams& Seams();

// Makes the window of `owner` the active window again, once a modal dialog opened from it is
// gone. On X11 the keyboard focus may otherwise go nowhere when a dialog closes (always without
// a window manager, now and then with one): keys reach no control, and a screen reader finds
// no window to read.
void ActivateAfterDialog(QWidget* owner);

// The window a message box or prompt belongs to: the active window, or while none is (just
// after a file dialog closed) the visible main window.
QWidget* DialogOwner();

class TApplication : public QApplication {
  Q_OBJECT
 public:
  // Also keeps Qt's own settings (those of its file dialog) from being read or stored.
  TApplication(int& argc, char** argv);

  // The title names the program and captions every message and error box.
  static QString Title();
  static void SetTitle(const QString& title);

  // Shows the error that is being handled (call inside a catch) in the error box.
  static void ShowException(std::exception_ptr error) noexcept;
  // The error box: stop icon, OK, captioned with the title, the message with a full stop
  // appended when its last character's code is above that of the full stop.
  static void ShowErrorBox(const std::string& message) noexcept;

  bool notify(QObject* receiver, QEvent* event) override;
};

// A message box with an OK button, captioned with the application title.
void ShowMessage(const QString& text);
// The text as the message box draws it: each line break of the text, whether a line feed, a
// carriage return or a pair of the two in either order, as one line feed. Qt breaks lines at a
// line feed only, and draws a carriage return after it as a blank at the start of the next
// line; the text itself stays as the caller wrote it.
QString ShownMessageText(const QString& text);

// Runs `f`; whatever it throws is shown in the error box.
template <typename F>
void RunGuarded(F&& f) noexcept {
  try {
    f();
  } catch (...) {
    TApplication::ShowException(std::current_exception());
  }
}

namespace detail {

// The slot SafeConnect hands to Qt. Its call operator takes exactly the arguments the handler
// takes, so Qt, which finds out how many of the signal's arguments a slot takes by asking
// whether it can be called with all of them, then with one fewer and so on, gets a plain
// yes or no at each step: the body is compiled only for the arguments the handler accepts.
template <typename Handler>
class TGuardedHandler {
 public:
  explicit TGuardedHandler(Handler handler) : handler_(std::move(handler)) {}

  template <typename... Args>
  requires std::is_invocable_v<const Handler&, Args...>
  void operator()(Args&&... args) const noexcept {
    try {
      handler_(std::forward<Args>(args)...);
    } catch (...) {
      TApplication::ShowException(std::current_exception());
    }
  }

 private:
  Handler handler_;
};

}  // namespace detail

// Connects `handler` to `signal` so that no exception leaves it: whatever it throws is shown in
// the error box. The handler may take the signal's arguments or its first few (or none).
template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection SafeConnect(Sender* sender, Signal signal, QObject* context,
                                    Handler handler) {
  return QObject::connect(sender, signal, context,
                          detail::TGuardedHandler<Handler>(std::move(handler)));
}

}  // namespace velmora

// SPDX-License-Identifier: MIT
// The program stores nothing, yet Qt's own file dialog keeps its history and last folder in
// Qt's shared settings ("QtProject"). This unit keeps them from being stored, each platform
// its own way: QtSettings_unix.cpp redirects them to where nothing can be written, once for
// the whole program; QtSettings_win.cpp puts the registry, which no settings path redirects,
// back as it was after each file dialog.
#pragma once

#include <memory>

namespace velmora {

// Called once by the application object, before any dialog exists.
void StoreNoQtSettings();

// Made before a file dialog and destroyed after it: what the dialog saved of Qt's settings
// is taken back.
class TKeepQtDialogSettings {
 public:
  TKeepQtDialogSettings();
  ~TKeepQtDialogSettings();
  TKeepQtDialogSettings(const TKeepQtDialogSettings&) = delete;
  TKeepQtDialogSettings& operator=(const TKeepQtDialogSettings&) = delete;

 private:
  struct TBefore;  // what there was before the dialog, where it has to be put back
  std::unique_ptr<TBefore> before_;
};

}  // namespace velmora

// SPDX-License-Identifier: MIT
// Qt's settings on POSIX systems: placed under /dev/null, a file and never a folder, where no
// settings file can be read or written. No file dialog then has anything to take back.
#include "QtSettings.h"

#include <QSettings>

namespace velmora {

void StoreNoQtSettings() {
  for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
    for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
      QSettings::setPath(format, scope, "/dev/null");
}

struct TKeepQtDialogSettings::TBefore {};

TKeepQtDialogSettings::TKeepQtDialogSettings() = default;

TKeepQtDialogSettings::~TKeepQtDialogSettings() = default;

}  // namespace velmora

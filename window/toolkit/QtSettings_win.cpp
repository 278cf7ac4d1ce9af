// SPDX-License-Identifier: MIT
// Qt's settings on Windows live in the registry (HKEY_CURRENT_USER\Software\QtProject), which
// no settings path redirects, and Qt's file dialog saves its history and last folder there
// when it is destroyed. So around each dialog that part of the registry is put back as it was
// before: the values of other Qt programs stay, what the dialog added goes, and keys that did
// not exist before are removed again.
#include "QtSettings.h"

#include <QMap>
#include <QSettings>
#include <QString>
#include <QVariant>

#ifndef NOMINMAX  // the C++ library may have defined it
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace velmora {

namespace {

constexpr const wchar_t* kQtProject = L"Software\\QtProject";
constexpr const wchar_t* kDefaults = L"Software\\QtProject\\OrganizationDefaults";
constexpr const wchar_t* kFileDialog = L"Software\\QtProject\\OrganizationDefaults\\FileDialog";

bool KeyExists(const wchar_t* path) {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  ::RegCloseKey(key);
  return true;
}

bool KeyIsEmpty(const wchar_t* path) {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD subkeys = 0, values = 0;
  const bool empty =
      ::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values,
                         nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
      subkeys == 0 && values == 0;
  ::RegCloseKey(key);
  return empty;
}

}  // namespace

void StoreNoQtSettings() {}

struct TKeepQtDialogSettings::TBefore {
  bool hadQtProject = KeyExists(kQtProject);
  bool hadDefaults = KeyExists(kDefaults);
  bool hadFileDialog = KeyExists(kFileDialog);
  QMap<QString, QVariant> values;  // of the file dialog's key, when it existed
};

TKeepQtDialogSettings::TKeepQtDialogSettings() : before_(std::make_unique<TBefore>()) {
  if (!before_->hadFileDialog) return;
  QSettings settings(QSettings::UserScope, "QtProject");
  settings.beginGroup("FileDialog");
  for (const QString& key : settings.allKeys()) before_->values.insert(key, settings.value(key));
}

TKeepQtDialogSettings::~TKeepQtDialogSettings() {
  const TBefore& before = *before_;
  if (before.hadFileDialog) {
    QSettings settings(QSettings::UserScope, "QtProject");
    settings.beginGroup("FileDialog");
    for (const QString& key : settings.allKeys())
      if (!before.values.contains(key)) settings.remove(key);
    for (auto it = before.values.cbegin(); it != before.values.cend(); ++it)
      if (settings.value(it.key()) != it.value()) settings.setValue(it.key(), it.value());
    return;
  }
  ::RegDeleteTreeW(HKEY_CURRENT_USER, kFileDialog);
  // Removed only when left empty: RegDeleteKeyW refuses a key with subkeys.
  if (!before.hadDefaults && KeyIsEmpty(kDefaults)) ::RegDeleteKeyW(HKEY_CURRENT_USER, kDefaults);
  if (!before.hadQtProject && KeyIsEmpty(kQtProject))
    ::RegDeleteKeyW(HKEY_CURRENT_USER, kQtProject);
}

}  // namespace velmora

// SPDX-License-Identifier: MIT
// Windows only: what the file dialog leaves in the registry. A program of its own, run while
// no other test runs, since every test program under one Wine prefix shares the registry.
#include <gtest/gtest.h>

#include <QSettings>
#include <QStringList>

#ifndef NOMINMAX  // the C++ library may have defined it
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "Dialogs.h"
#include "Encoding.h"
#include "WindowTest.h"

namespace velmora::testing {
namespace {

// Qt's file dialog saves its history and last folder in the registry when it goes; the
// program stores nothing, so after a choice that part of the registry is as it was: values
// other Qt programs keep there stay as they are, and a key that was not there is not there.
TEST_F(WindowTest, ChoosingAFileLeavesTheRegistryAsItWas) {
  auto qtProjectExists = [] {
    return QSettings("HKEY_CURRENT_USER\\Software", QSettings::NativeFormat)
        .childGroups()
        .contains("QtProject");
  };
  auto fileDialogValues = [] {
    QSettings settings(QSettings::UserScope, "QtProject");
    settings.beginGroup("FileDialog");
    QStringList values;
    for (const QString& key : settings.allKeys())
      values.push_back(key + "=" + settings.value(key).toStringList().join("|"));
    return values;
  };
  auto choose = [this] {
    TOpenDialog dialog(nullptr);
    dialog.InitialDir = QStringFromPath(Folder());
    desktop.fileChoices.push_back(QStringFromPath(Folder() / "chosen.txt"));
    ASSERT_TRUE(dialog.Execute());
  };

  auto removeQtProject = [] {
    ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\QtProject");
    ::RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\QtProject");
  };
  removeQtProject();
  ASSERT_FALSE(qtProjectExists());
  choose();
  EXPECT_FALSE(qtProjectExists()) << "no key of Qt's is left behind";

  {
    QSettings settings(QSettings::UserScope, "QtProject");
    settings.setValue("FileDialog/lastVisited", "file:///C:/another/program");
    settings.setValue("FileDialog/history", QStringList{"file:///C:/another"});
  }
  const QStringList before = fileDialogValues();
  choose();
  EXPECT_EQ(fileDialogValues(), before) << "another Qt program's values stay as they were";
  removeQtProject();
}

}  // namespace
}  // namespace velmora::testing

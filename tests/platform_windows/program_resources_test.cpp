// SPDX-License-Identifier: MIT
// The resources a program carries on Windows, read back from a test program built with the
// same resource file: the icon, the version information and the manifest, and that Windows
// then gives the process version 6 of the common controls.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#ifndef VELMORA_EXPECTED_NAME
#error "VELMORA_EXPECTED_NAME, _TITLE, _DESCRIPTION and _VERSION are needed"
#endif

namespace {

std::wstring Widen(const char* text) {
  std::wstring wide;
  for (; *text; ++text) wide += static_cast<wchar_t>(static_cast<unsigned char>(*text));
  return wide;
}

std::vector<char> OwnVersionInfo() {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  DWORD ignored = 0;
  std::vector<char> info(GetFileVersionInfoSizeW(self, &ignored));
  if (info.empty() || !GetFileVersionInfoW(self, 0, static_cast<DWORD>(info.size()), info.data()))
    info.clear();
  return info;
}

std::wstring VersionString(std::vector<char>& info, const wchar_t* key) {
  std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + key;
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(info.data(), path.c_str(), &value, &length) || length == 0) return L"";
  return std::wstring(static_cast<const wchar_t*>(value));
}

TEST(ProgramResources, VersionInformationNamesTheProgram) {
  std::vector<char> info = OwnVersionInfo();
  ASSERT_FALSE(info.empty()) << "no version information";
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

  const struct {
    const wchar_t* key;
    std::wstring value;
  } rows[] = {
      {L"FileDescription", Widen(VELMORA_EXPECTED_DESCRIPTION)},
      {L"ProductName", Widen(VELMORA_EXPECTED_TITLE)},
      {L"OriginalFilename", Widen(VELMORA_EXPECTED_NAME) + L".exe"},
      {L"FileVersion", Widen(VELMORA_EXPECTED_VERSION)},
      {L"ProductVersion", Widen(VELMORA_EXPECTED_VERSION)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(row.key)));
    EXPECT_EQ(VersionString(info, row.key), row.value);
  }
}

TEST(ProgramResources, IconHasAPictureForEachSize) {
  // The sizes Windows asks for (small and large icons, Explorer's views), each drawn for its
  // size rather than scaled from another.
  for (int size : {16, 24, 32, 48, 64, 256}) {
    SCOPED_TRACE(size);
    HICON icon = static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, 0));
    ASSERT_NE(icon, nullptr) << "no icon 1";
    ICONINFO parts{};
    ASSERT_TRUE(GetIconInfo(icon, &parts));
    BITMAP bitmap{};
    GetObjectW(parts.hbmColor ? parts.hbmColor : parts.hbmMask, sizeof bitmap, &bitmap);
    EXPECT_EQ(bitmap.bmWidth, size);
    if (parts.hbmColor) DeleteObject(parts.hbmColor);
    if (parts.hbmMask) DeleteObject(parts.hbmMask);
    DestroyIcon(icon);
  }
  // Each size is an image of its own in the icon group, not one picture Windows stretches.
  HRSRC group = FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
  ASSERT_NE(group, nullptr);
  const auto* header = static_cast<const WORD*>(LockResource(LoadResource(nullptr, group)));
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header[2], 6) << "images in the icon";
}

TEST(ProgramResources, ManifestAsksForCommonControls6) {
  HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  ASSERT_NE(found, nullptr) << "no manifest for the process (resource 1 of type 24)";
  const char* text = static_cast<const char*>(LockResource(LoadResource(nullptr, found)));
  std::string manifest(text, SizeofResource(nullptr, found));
  EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
            std::string::npos)
      << manifest;
}

TEST(ProgramResources, WindowsLoadsCommonControls6ForTheProcess) {
  // Without the manifest comctl32.dll comes from the system folder (version 5); with it,
  // from the side-by-side folder of the Common-Controls assembly version 6.
  HMODULE comctl = LoadLibraryW(L"comctl32.dll");
  ASSERT_NE(comctl, nullptr);
  wchar_t path[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(comctl, path, MAX_PATH), 0u);
  std::wstring folder(path);
  CharLowerW(folder.data());
  EXPECT_NE(folder.find(L"\\winsxs\\"), std::wstring::npos) << testing::PrintToString(folder);
  EXPECT_NE(folder.find(L"microsoft.windows.common-controls_6595b64144ccf1df_6."),
            std::wstring::npos)
      << testing::PrintToString(folder);
  FreeLibrary(comctl);
}

}  // namespace

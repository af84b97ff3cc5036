// The executable's resources as Windows reads them from velomark-setup.exe as built: the version
// information, the manifest and the icon.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/host_command.h"

namespace {

std::wstring SetupPath() {
  return test_support::BuildMachinePath(SETUP_PROGRAM).wstring();
}

// The setup program loaded as an image of resources: its code never runs.
HMODULE SetupProgram() {
  static const HMODULE module = LoadLibraryExW(
      SetupPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  return module;
}

// The bytes of resource `name` of type `type` in the setup program.
std::string ResourceBytes(const wchar_t* type, const wchar_t* name) {
  const HMODULE program = SetupProgram();
  if (program == nullptr) return std::string();
  const HRSRC found = FindResourceW(program, name, type);
  if (found == nullptr) return std::string();
  const HGLOBAL loaded = LoadResource(program, found);
  const auto* bytes = static_cast<const char*>(LockResource(loaded));
  return bytes == nullptr ? std::string() : std::string(bytes, SizeofResource(program, found));
}

class VersionInformation : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::wstring path = SetupPath();
    DWORD ignored = 0;
    data_.resize(GetFileVersionInfoSizeW(path.c_str(), &ignored));
    ASSERT_FALSE(data_.empty());
    ASSERT_TRUE(
        GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(data_.size()), data_.data()));
  }

  // A string of the Chinese (PRC), Unicode block.
  std::wstring String(const std::wstring& name) {
    void* value = nullptr;
    UINT length = 0;
    const std::wstring key = L"\\StringFileInfo\\080404B0\\" + name;
    if (!VerQueryValueW(data_.data(), key.c_str(), &value, &length) || length == 0) {
      return L"(missing)";
    }
    return std::wstring(static_cast<const wchar_t*>(value));
  }

  std::vector<unsigned char> data_;
};

TEST_F(VersionInformation, FileAndProductVersion1511) {
  void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(data_.data(), L"\\", &value, &length));
  ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010005u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00010001u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010005u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0x00010001u);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

TEST_F(VersionInformation, ChineseUnicodeStrings) {
  void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(data_.data(), L"\\VarFileInfo\\Translation", &value, &length));
  ASSERT_EQ(length, 4u);
  const auto* translation = static_cast<const WORD*>(value);
  EXPECT_EQ(translation[0], 0x0804);  // Chinese (PRC)
  EXPECT_EQ(translation[1], 0x04B0);  // Unicode
  for (const wchar_t* name : {L"FileDescription", L"ProductName", L"Comments"}) {
    EXPECT_EQ(String(name), L"Velomark Setup") << name;
  }
  EXPECT_EQ(String(L"FileVersion"), L"1.5.1.1");
  EXPECT_EQ(String(L"ProductVersion"), L"1.5.1.1");
}

TEST(Manifest, AsksForCommonControls6AsInvokerAndDpiAware) {
  const std::string manifest =
      ResourceBytes(MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1));  // RT_MANIFEST, the process's
  ASSERT_FALSE(manifest.empty());
  EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
            std::string::npos);
  EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
  EXPECT_NE(manifest.find("<dpiAware"), std::string::npos);
}

// The program lays itself out per monitor: the system reads the manifest so, and gives this test
// program, which is linked with the same resources, per-monitor awareness (v2 where the system
// has it).
TEST(Manifest, DeclaresPerMonitorAwarenessWithFallbacks) {
  const std::string manifest = ResourceBytes(MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1));
  EXPECT_NE(manifest.find(">PerMonitorV2, PerMonitor</dpiAwareness>"), std::string::npos);
  EXPECT_NE(manifest.find(">true/pm</dpiAware>"), std::string::npos);
  EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()),
            DPI_AWARENESS_PER_MONITOR_AWARE);
}

TEST(Icon, ImagesOf32And48And64) {
  const std::string group =
      ResourceBytes(MAKEINTRESOURCEW(14), MAKEINTRESOURCEW(1));  // RT_GROUP_ICON
  ASSERT_GE(group.size(), 6u + 3 * 14u);
  EXPECT_EQ(group[2], 1) << "an icon group";
  ASSERT_EQ(group[4], 3) << "three images";
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(static_cast<unsigned char>(group[6 + 14 * i]), 32 + 16 * i) << "width";
    EXPECT_EQ(static_cast<unsigned char>(group[7 + 14 * i]), 32 + 16 * i) << "height";
  }
  // The system picks the image of the size asked for, the PNGs included.
  for (const int side : {32, 48, 64}) {
    const auto icon = static_cast<HICON>(
        LoadImageW(SetupProgram(), MAKEINTRESOURCEW(1), IMAGE_ICON, side, side, 0));
    ASSERT_NE(icon, nullptr) << side;
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP colour{};
    GetObjectW(info.hbmColor, sizeof colour, &colour);
    EXPECT_EQ(colour.bmWidth, side);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
  }
}

}  // namespace

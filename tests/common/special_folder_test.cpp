// GetSpecialFolder against a private home: the user's desktop, application data and temporary
// folder as the system reports them, in GBK, each ending in one separator.
#include "common/special_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/special_folders.h"
#include "tests/support/paths.h"
#include "tests/support/private_home.h"

namespace {

namespace fs = std::filesystem;

std::string Folder(int number) {
  Text text = GetSpecialFolder(number);
  std::string folder = text.IsNull() ? "(null)" : text.Get();
  ReleaseText(text);
  return folder;
}

std::string WithSeparator(const fs::path& folder) {
  return test_support::GbkPath(folder) + platform::kNativeSeparator;
}

// A home whose path holds Chinese characters and a space: they must come back as GBK whatever
// the system's own code page is.
TEST(GetSpecialFolder, TheUsersFoldersInGbkEndingInOneSeparator) {
  const test_support::PrivateHome home(u8"家 目录");
  ASSERT_NE(test_support::GbkPath(home.Desktop()), "");
  EXPECT_EQ(Folder(kDesktopFolder), WithSeparator(home.Desktop()));
  EXPECT_EQ(Folder(kApplicationDataFolder), WithSeparator(home.DataHome()));
  EXPECT_EQ(Folder(kTemporaryFolder), WithSeparator(home.ProgramTemporaryFolder()));
  EXPECT_EQ(Folder(5), "(null)") << "a number the program doesn't use";
}

TEST(GetSpecialFolder, AMissingDesktopIsNotCreated) {
  const test_support::PrivateHome home;
  fs::remove(home.Desktop());
#ifdef _WIN32
  // Windows reports a missing shell folder as missing.
  EXPECT_EQ(Folder(kDesktopFolder), "(null)");
#else
  // Linux reports the configured desktop, whether it exists or not.
  EXPECT_EQ(Folder(kDesktopFolder), WithSeparator(home.Desktop()));
#endif
  EXPECT_FALSE(fs::exists(home.Desktop()));
}

// A folder whose name GBK can't hold comes back all the same, in GB18030's codes.
TEST(GetSpecialFolder, FoldersWhoseNamesGbkLacks) {
  const test_support::PrivateHome home(u8"home-\U0001F600");
  ASSERT_TRUE(fs::is_directory(home.Desktop()));
  EXPECT_EQ(Folder(kDesktopFolder), WithSeparator(home.Desktop()));
  EXPECT_EQ(Folder(kApplicationDataFolder), WithSeparator(home.DataHome()));
  EXPECT_NE(Folder(kDesktopFolder).find("\x94\x39\xFC\x36"), std::string::npos);
}

#ifndef _WIN32
// A name that stands for no characters (bytes that aren't UTF-8) can't be held: nothing comes
// back, rather than a path that names another folder.
TEST(GetSpecialFolder, AFolderThatCantBeNamedGivesNull) {
  const test_support::PrivateHome home(u8"home-\xFF");
  ASSERT_TRUE(fs::is_directory(home.Desktop()));
  EXPECT_EQ(Folder(kDesktopFolder), "(null)");
  EXPECT_EQ(Folder(kApplicationDataFolder), "(null)");
}
#endif

}  // namespace

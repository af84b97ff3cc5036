// Which volume a folder lies on, for the room check before an installation.
#include "install/free_space.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/files.h"
#include "tests/support/paths.h"
#include "tests/support/temporary_folder.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

namespace fs = std::filesystem;

// Two folders of one volume have one volume name; the name is the volume's own where the system
// gives one, not its serial number, which disks cloned from one image share.
TEST(FreeSpace, FoldersOfOneVolumeShareItsName) {
  const test_support::TemporaryFolder temp;
  fs::create_directory(temp.Path() / "sub");
  const std::string folder = test_support::GbkPath(temp.Path());
  const auto volume = platform::VolumeOf(folder.c_str());
  ASSERT_TRUE(volume.has_value());
  EXPECT_EQ(platform::VolumeOf((folder + "/sub").c_str()), volume);
#ifdef _WIN32
  const auto root = platform::VolumeRoot((folder + "\\not-yet\\deeper").c_str());
  ASSERT_TRUE(root.has_value());
  EXPECT_EQ(*root, folder.substr(0, 3));  // "C:\"
  wchar_t name[MAX_PATH] = {};
  const std::wstring wide_root(root->begin(), root->end());
  if (GetVolumeNameForVolumeMountPointW(wide_root.c_str(), name, MAX_PATH)) {
    EXPECT_EQ(*volume, test_support::GbkPath(fs::path(name)));
  }
#endif
}

#ifdef _WIN32
// A share that can't be asked: the walk up stops at the share's root and never reaches "\",
// which names the current drive: nothing is known of its room, and the installation's own writes
// find out. (Before, the current drive's room was taken for the share's.)
TEST(FreeSpace, AShareThatCantBeAskedIsNeverTheCurrentDrive) {
  EXPECT_TRUE(HasRoomFor({{"\\\\no-such-server\\share\\Velomark1.511", UINT64_MAX / 2}}));
  EXPECT_FALSE(HasRoomFor({{"C:\\Velomark1.511", UINT64_MAX / 2}}));
}
#endif

}  // namespace

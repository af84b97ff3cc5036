// Which volume a folder lies on, for the room check before an installation.
#include "install/free_space.h"
#include "install/inflate_ahead.h"
#include "install/member_group.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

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

// The room that files replaced by one group of placed members, and by those written ahead of it,
// hold at once: the most that any run of members that could be beside their names together
// replaces, however the groups fall.
TEST(OverlapOfGroups, TheMostThatAnyPossibleGroupReplaces) {
  constexpr std::uint64_t kMiB = 1024 * 1024;
  struct Member {
    std::uint64_t size;
    std::uint64_t replaced;
  };
  struct Case {
    const char* what;
    std::vector<Member> members;
    std::uint64_t largest;
  };
  constexpr std::size_t kBeside = MemberGroup::kMaxFiles + InflateAhead::kSlots;
  const std::vector<Member> ones(300, Member{1, 1});
  std::vector<Member> with_empty(kBeside - 1, Member{1, 1});
  with_empty.insert(with_empty.end(), 10, Member{0, 0});
  with_empty.push_back({1, 1});
  const Case cases[] = {
      {"nothing replaced", {{10, 0}, {20, 0}}, 0},
      {"a few small files, one group", {{10, 10}, {20, 5}, {30, 30}}, 45},
      {"many small files: a group's count and those ahead", ones, kBeside},
      {"empty files replace nothing and don't end a run", with_empty, kBeside},
      {"large files: a group's bytes and those ahead, with the file that fills them",
       {{20 * kMiB, 20 * kMiB},
        {20 * kMiB, 20 * kMiB},
        {20 * kMiB, 20 * kMiB},
        {20 * kMiB, 20 * kMiB},
        {20 * kMiB, 20 * kMiB}},
       80 * kMiB},
      {"one file beyond a group's bytes", {{1, 1}, {100 * kMiB, 90 * kMiB}, {1, 1}}, 90 * kMiB + 1},
  };
  for (const Case& c : cases) {
    OverlapOfGroups overlap;
    for (const Member& member : c.members) overlap.Add(member.size, member.replaced);
    EXPECT_EQ(overlap.Largest(), c.largest) << c.what;
  }
}

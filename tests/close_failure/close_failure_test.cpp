// Writes that fail only when the file is closed, as on a network share or under a quota: the
// close's error is the write's. This program's `close` is wrapped at link time, and fails for
// the one file the test names.
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <functional>
#include <string>
#include <string_view>

#include "common/byte_block.h"
#include "install/extract_archive.h"
#include "install/write_bytes_to_file.h"
#include "platform/shortcut.h"
#include "tests/support/paths.h"
#include "tests/support/temporary_folder.h"

extern "C" int __real_close(int descriptor);

namespace {

std::string failing_name;  // the file name (after its last '/') whose close fails

bool NamesTheFailingFile(int descriptor) {
  std::array<char, 4096> target{};
  const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
  const ssize_t length = readlink(link.c_str(), target.data(), target.size() - 1);
  if (length <= 0) return false;
  const std::string_view path(target.data(), static_cast<std::size_t>(length));
  return path.substr(path.rfind('/') + 1) == failing_name;
}

}  // namespace

// The data is handed to the system, then the system reports that it could not be stored.
extern "C" int __wrap_close(int descriptor) {
  if (!failing_name.empty() && NamesTheFailingFile(descriptor)) {
    __real_close(descriptor);
    errno = EIO;
    return -1;
  }
  return __real_close(descriptor);
}

namespace {

struct CloseCase {
  const char* what;
  const char* failing;  // the file whose close fails
  std::function<int(const std::string& folder)> write;
};

TEST(CloseFailure, AFileWhoseCloseFailsIsAFailedWrite) {
  const ByteBlock bytes = ByteBlock::Copy(std::span<const unsigned char>(
      reinterpret_cast<const unsigned char*>("start \"\" x\r\n"), 12));
  const CloseCase cases[] = {
      {"WriteBytesToFile", "launcher.bat",
       [&](const std::string& folder) {
         return WriteBytesToFile((folder + "/launcher.bat").c_str(), {bytes.View()});
       }},
      {"a member of the extraction", "wke.dll",
       [](const std::string& folder) {
         return ExtractArchive(PAYLOAD_ARCHIVE_PATH, (folder + "/installed").c_str());
       }},
      {"the shortcut", "link.lnk",
       [](const std::string& folder) {
         return platform::CreateShortcut((folder + "/link.lnk").c_str(), "C:\\a.exe", "a", "",
                                         "C:\\");
       }},
  };
  for (const CloseCase& c : cases) {
    test_support::TemporaryFolder temp;
    const std::string folder = test_support::GbkPath(temp.Path());
    failing_name = c.failing;
    EXPECT_EQ(c.write(folder), 0) << c.what;
    failing_name.clear();
    EXPECT_EQ(c.write(folder), 1) << c.what << ", written again with a close that succeeds";
  }
}

}  // namespace

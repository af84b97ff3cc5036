// WriteBytesToFile and TextToBytes on real files.
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/byte_block.h"
#include "common/text.h"
#include "install/text_to_bytes.h"
#include "install/write_bytes_to_file.h"
#include "platform/files.h"
#include "platform/text_codec.h"
#include "tests/support/paths.h"
#include "tests/support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;
using test_support::GbkPath;
using test_support::ReadFileBytes;
using test_support::WriteFileBytes;

ByteBlock Block(std::string_view bytes) {
  return ByteBlock::Copy({reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()});
}

// The operation takes its blocks as a braced list; this passes the first one to four.
int WriteBlocks(const std::string& name, const std::vector<ByteBlockView>& v) {
  switch (v.size()) {
    case 1:
      return WriteBytesToFile(name.c_str(), {v[0]});
    case 2:
      return WriteBytesToFile(name.c_str(), {v[0], v[1]});
    case 3:
      return WriteBytesToFile(name.c_str(), {v[0], v[1], v[2]});
    case 4:
      return WriteBytesToFile(name.c_str(), {v[0], v[1], v[2], v[3]});
  }
  ADD_FAILURE() << "unsupported block count";
  return -1;
}

struct WriteCase {
  const char* what;
  const char* name;                   // GBK, under the test folder; "" for the empty file name
  std::optional<std::string> before;  // the file's bytes before the call, if there is a file
  bool folder_in_the_way;             // a folder has the file's name
  std::vector<std::optional<std::string>> blocks;  // nullopt: a null block
  int result;
  std::optional<std::string> after;  // the file's bytes after the call; nullopt: no file
};

TEST(WriteBytesToFile, WritesTheBlocksOrFails) {
  const std::string old_bytes(1000, 'x');
  const WriteCase cases[] = {
      {"empty name", "", std::nullopt, false, {"abc"}, 0, std::nullopt},
      {"one block, without its head", "a.bin", std::nullopt, false, {"abc"}, 1, "abc"},
      {"several blocks in order",
       "a.bin",
       std::nullopt,
       false,
       {"ab", "", "cde", "f"},
       1,
       "abcdef"},
      {"only an empty block", "a.bin", std::nullopt, false, {""}, 1, ""},
      {"a null block writes nothing", "a.bin", std::nullopt, false, {std::nullopt, "z"}, 1, "z"},
      {"existing file truncated", "a.bin", old_bytes, false, {"new"}, 1, "new"},
      {"existing file emptied", "a.bin", old_bytes, false, {""}, 1, ""},
      {"GBK name", "速度.bat", std::nullopt, false, {"start"}, 1, "start"},
      {"backslash separator", "sub\\a.bin", std::nullopt, false, {"abc"}, 0, std::nullopt},
      {"missing parent folder", "missing/a.bin", std::nullopt, false, {"abc"}, 0, std::nullopt},
      {"a folder in the way", "a.bin", std::nullopt, true, {"abc"}, 0, std::nullopt},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::TemporaryFolder folder;
    const bool named = *c.name != '\0';
    const std::string gbk_path = named ? GbkPath(folder.Path()) + "/" + c.name : "";
    const fs::path path =
        folder.Path() / test_support::Utf8Path(platform::GbkToUtf8(c.name).value());
    if (c.before) WriteFileBytes(path, *c.before);
    if (c.folder_in_the_way) fs::create_directory(path);

    std::vector<ByteBlock> blocks;
    std::vector<ByteBlockView> views;
    for (const auto& bytes : c.blocks) blocks.push_back(bytes ? Block(*bytes) : ByteBlock());
    for (const ByteBlock& block : blocks) views.push_back(block.View());

    EXPECT_EQ(WriteBlocks(gbk_path, views), c.result);
    if (!named) {
      EXPECT_TRUE(fs::is_empty(folder.Path())) << "nothing is touched";
    } else if (c.after) {
      EXPECT_TRUE(fs::is_regular_file(path));
      EXPECT_EQ(ReadFileBytes(path), *c.after);
    } else {
      EXPECT_FALSE(fs::is_regular_file(path));
    }
  }
}

TEST(WriteBytesToFile, BackslashSeparatesFolders) {
  test_support::TemporaryFolder folder;
  fs::create_directory(folder.Path() / "sub");
  const std::string name = GbkPath(folder.Path()) + "\\sub\\\\a.bin";  // two in a row read as one
  const ByteBlock block = Block("abc");
  EXPECT_EQ(WriteBytesToFile(name.c_str(), {block.View()}), 1);
  EXPECT_EQ(ReadFileBytes(folder.Path() / "sub" / "a.bin"), "abc");
}

#ifdef _WIN32
// Another copy of the setup writing the file holds it exclusively: a handle without sharing. On
// Windows sharing is checked between handles, whichever process holds them, so this process's
// own handle keeps others out the same way.
class FileHolder {
 public:
  explicit FileHolder(const fs::path& path)
      : handle_(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~FileHolder() { Release(); }
  FileHolder(const FileHolder&) = delete;
  FileHolder& operator=(const FileHolder&) = delete;
  bool Held() const { return handle_ != INVALID_HANDLE_VALUE; }
  void Release() {
    if (Held()) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_;
};
#else
// A pipe pair that lets a child process hold a file while the test runs.
class FileHolder {
 public:
  explicit FileHolder(const fs::path& path) {
    int ready[2], release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) return;
    child_ = fork();
    if (child_ == 0) {
      close(ready[0]);
      close(release[1]);  // so that the parent's close is the end of the pipe
      // Another copy of the setup writing the file holds it exclusively.
      const int fd = open(path.c_str(), O_RDWR);
      const bool held = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
      const char answer = held ? 'y' : 'n';
      (void)!write(ready[1], &answer, 1);
      char ignored;
      (void)!read(release[0], &ignored, 1);
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char answer = 'n';
    held_ = read(ready[0], &answer, 1) == 1 && answer == 'y';
    close(ready[0]);
  }
  ~FileHolder() { Release(); }
  bool Held() const { return held_; }
  void Release() {
    if (child_ <= 0) return;
    close(release_);
    waitpid(child_, nullptr, 0);
    child_ = -1;
  }

 private:
  pid_t child_ = -1;
  int release_ = -1;
  bool held_ = false;
};
#endif

TEST(WriteBytesToFile, RefusesAFileHeldByAnotherProcess) {
  test_support::TemporaryFolder folder;
  const fs::path path = folder.Path() / "held.bin";
  WriteFileBytes(path, "theirs");
  const ByteBlock block = Block("ours");
  {
    FileHolder holder(path);
    ASSERT_TRUE(holder.Held());
    EXPECT_EQ(WriteBytesToFile(GbkPath(path).c_str(), {block.View()}), 0);
    holder.Release();  // so that this process may read it again
    EXPECT_EQ(ReadFileBytes(path), "theirs") << "neither truncated nor written";
  }
  EXPECT_EQ(WriteBytesToFile(GbkPath(path).c_str(), {block.View()}), 1)
      << "free once the holder is gone";
  EXPECT_EQ(ReadFileBytes(path), "ours");
}

TEST(WriteBytesToFile, RefusesAReadOnlyFile) {
  test_support::TemporaryFolder folder;
  const fs::path path = folder.Path() / "read-only.bin";
  WriteFileBytes(path, "kept");
  ASSERT_TRUE(platform::SetAttributes(GbkPath(path).c_str(), platform::kAttributeReadOnly));
  const ByteBlock block = Block("new");
  EXPECT_EQ(WriteBytesToFile(GbkPath(path).c_str(), {block.View()}), 0);
  EXPECT_EQ(ReadFileBytes(path), "kept");
}

// Linux only. The Linux layer's guards: against a link in a shared temporary folder, which on
// Windows is the user's own and where the program has no right to make links; and a full disk
// made by a file-size limit, which Windows doesn't offer.
#ifndef _WIN32
TEST(WriteBytesToFile, ReplacesASymbolicLinkInsteadOfWritingThroughIt) {
  // Someone else's link in a shared folder must not redirect the write to their chosen file.
  test_support::TemporaryFolder folder;
  const fs::path elsewhere = folder.Path() / "elsewhere.bin";
  const fs::path path = folder.Path() / "archive.tmp";
  WriteFileBytes(elsewhere, "untouched");
  fs::create_symlink(elsewhere, path);
  const ByteBlock block = Block("archive");
  EXPECT_EQ(WriteBytesToFile(path.c_str(), {block.View()}), 1);
  EXPECT_EQ(ReadFileBytes(elsewhere), "untouched");
  EXPECT_FALSE(fs::is_symlink(path));
  EXPECT_EQ(ReadFileBytes(path), "archive");
}

// A write that fails leaves the earlier file at the name whole, and nothing beside it.
TEST(WriteBytesToFile, AFailedWriteLeavesTheEarlierFileWhole) {
  test_support::TemporaryFolder folder;
  const fs::path path = folder.Path() / "launcher.bat";
  test_support::WriteFileBytes(path, "the earlier launcher");
  // In a child process the file size limit makes the disk "full" after five bytes.
  const pid_t child = fork();
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{5, 5};
    setrlimit(RLIMIT_FSIZE, &limit);
    const ByteBlock a = Block("abc"), b = Block("defgh"), c = Block("ij");
    _exit(WriteBytesToFile(path.c_str(), {a.View(), b.View(), c.View()}) == 0 ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the result is 0";
  EXPECT_EQ(ReadFileBytes(path), "the earlier launcher");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);
}
#endif

TEST(TextToBytes, HoldsTheBytesBeforeTheNul) {
  ByteBlock bytes = TextToBytes("start C:\\速度\\Velomark1.511.exe");
  ASSERT_FALSE(bytes.IsNull());
  const auto view = bytes.View().Bytes();
  EXPECT_EQ(std::string(view.begin(), view.end()), "start C:\\\xCB\xD9\xB6\xC8\\Velomark1.511.exe");
  ReleaseBlock(bytes);

  EXPECT_TRUE(TextToBytes("").IsNull()) << "an empty text gives null, not an empty block";
  EXPECT_TRUE(TextToBytes(Text()).IsNull());
}

}  // namespace

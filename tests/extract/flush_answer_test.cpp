// Linux: what a flush answers decides whether a file or folder counts as lasting. A file system
// with no flush at all (EINVAL) counts as flushed; any other error is a failure: a new file then
// keeps its earlier file at the name when its data's flush failed, or stands at the name but is
// reported not lasting when its folder's flush failed; a folder whose name in its parent can't be
// flushed is no folder to place files in, whether this run made it or found it made.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/common/file_faults.h"
#include "platform/files.h"
#include "tests/extract/extraction_fixture.h"
#include "tests/support/paths.h"
#include "tests/support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;
using platform::FileFault;
using platform::FileOperation;

// Answers the flush numbered `at` (from 1) with `fault`; counts every flush asked for.
class FaultAtFlush : public platform::FileFaults {
 public:
  FaultAtFlush(int at, std::optional<FileFault> fault) : at_(at), fault_(fault) {}
  std::optional<FileFault> Before(FileOperation operation) override {
    if (operation != FileOperation::kFlush) return std::nullopt;
    return ++flushes_ == at_ ? fault_ : std::nullopt;
  }
  int Flushes() const { return flushes_; }

 private:
  int at_;
  std::optional<FileFault> fault_;
  int flushes_ = 0;
};

// Stands the faults beneath the file layer for as long as it lives.
class Standing {
 public:
  explicit Standing(platform::FileFaults& faults) { platform::StandBeneathFiles(&faults); }
  ~Standing() { platform::StandBeneathFiles(nullptr); }
  Standing(const Standing&) = delete;
  Standing& operator=(const Standing&) = delete;
};

TEST(FlushAnswers, ANewFileIsPlacedAndLastingOnlyWhereEveryFlushWorkedOrNoneExists) {
  // A file's data is flushed first, then, once it has its name, its folder.
  constexpr int kDataFlush = 1;
  constexpr int kFolderFlush = 2;
  const struct {
    const char* what;
    int at;
    FileFault fault;
    bool placed;
    const char* at_name;
  } rows[] = {
      {"no flush for data", kDataFlush, FileFault::kUnsupported, true, "new"},
      {"data's flush failed", kDataFlush, FileFault::kEnded, false, "old"},
      {"data's flush: no room", kDataFlush, FileFault::kDiskFull, false, "old"},
      {"no flush for folders", kFolderFlush, FileFault::kUnsupported, true, "new"},
      {"folder's flush failed", kFolderFlush, FileFault::kEnded, false, "new"},
      {"folder's flush refused", kFolderFlush, FileFault::kAccessDenied, false, "new"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const test_support::TemporaryFolder temp;
    const fs::path file = temp.Path() / "wke.dll";
    test_support::WriteFileBytes(file, "old");
    const std::string name = test_support::GbkPath(file);

    FaultAtFlush faults(row.at, row.fault);
    bool placed = false;
    {
      const Standing standing(faults);
      platform::NewFile made = platform::CreateAlways(name.c_str(), platform::kAttributeNormal);
      placed = made.Write("new", 3) && made.Place();
    }
    EXPECT_EQ(placed, row.placed);
    EXPECT_EQ(test_support::ReadFileBytes(file), row.at_name);
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.Path()), fs::directory_iterator()), 1)
        << "nothing left beside the name";
  }
}

TEST(FlushAnswers, AFolderCountsOnlyOnceItsNameInItsParentIsFlushed) {
  using platform::FolderResult;
  const struct {
    const char* what;
    bool exists;
    std::optional<FileFault> fault;
    FolderResult result;
  } rows[] = {
      {"made, flushed", false, std::nullopt, FolderResult::kCreated},
      {"made, no flush for folders", false, FileFault::kUnsupported, FolderResult::kCreated},
      {"made, flush failed", false, FileFault::kEnded, FolderResult::kFailed},
      {"found, flushed", true, std::nullopt, FolderResult::kAlreadyExists},
      {"found, flush refused", true, FileFault::kAccessDenied, FolderResult::kFailed},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const test_support::TemporaryFolder temp;
    const fs::path folder = temp.Path() / "lib";
    if (row.exists) fs::create_directory(folder);
    FaultAtFlush faults(1, row.fault);
    FolderResult result = FolderResult::kFailed;
    {
      const Standing standing(faults);
      result = platform::CreateFolder(test_support::GbkPath(folder).c_str());
    }
    EXPECT_EQ(result, row.result);
    EXPECT_EQ(faults.Flushes(), 1) << "the parent's names flushed once";
    EXPECT_TRUE(fs::is_directory(folder));
  }
}

// A member whose new folder's name can't be made to last is not reported installed.
class FolderFlushFails : public extract_test::Extraction {};

TEST_F(FolderFlushFails, AMemberInAFolderWhoseNameCantBeFlushedFailsTheExtraction) {
  using extract_test::Build;
  using extract_test::Header;
  WriteArchive(Build({{Header("lib/wke.dll"), "dll"}}).bytes);
  fs::create_directories(Destination());
  // The first flush is the new folder's name in the destination.
  FaultAtFlush faults(1, FileFault::kEnded);
  int result = -1;
  {
    const Standing standing(faults);
    result = Extract();
  }
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(fs::exists(Destination() / "lib" / "wke.dll"));
}

}  // namespace

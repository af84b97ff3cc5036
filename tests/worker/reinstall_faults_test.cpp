// A reinstallation over a complete earlier one, with a fault at every step the file layer takes:
// the step refused (a full disk, access denied), or the process ended there (nothing after it
// reaches the disk). After each, every file at its name is the earlier one or the new one, byte
// for byte; a success is claimed only when every file is new; and a second run with nothing in
// the way installs everything and leaves nothing beside the files.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/globals.h"
#include "app/install_worker.h"
#include "common/byte_block.h"
#include "install/payload.h"
#include "platform/common/file_faults.h"
#include "platform/text_codec.h"
#include "tests/support/paths.h"
#include "tests/support/private_home.h"
#include "tests/worker/recording_window.h"
#include "tools/zip_writer/zip_writer.h"

namespace {

namespace fs = std::filesystem;
using platform::FileFault;
using platform::FileOperation;
using test_support::ReadFileBytes;

// A process number no process has: files named after it are an ended run's.
constexpr unsigned long kEndedProcess = 0x7ffffff0;

// Counts the layer's operations and refuses the `fault_at`th (1-based) with `fault`; after an
// ended one, every later one too.
class FaultAt : public platform::FileFaults {
 public:
  FaultAt(std::size_t fault_at, FileFault fault) : fault_at_(fault_at), fault_(fault) {}

  std::optional<FileFault> Before(FileOperation operation) override {
    operations_.push_back(operation);
    if (ended_) return FileFault::kEnded;
    if (operations_.size() != fault_at_) return std::nullopt;
    ended_ = fault_ == FileFault::kEnded;
    return fault_;
  }
  unsigned long ProcessNumber(unsigned long real) override {
    return fault_ == FileFault::kEnded ? kEndedProcess : real;
  }
  const std::vector<FileOperation>& Operations() const { return operations_; }

 private:
  std::size_t fault_at_;
  FileFault fault_;
  bool ended_ = false;
  std::vector<FileOperation> operations_;
};

// A file's bytes as they are compared. A shortcut that the Windows shell saves keeps its target's
// times, which each installation sets anew, in its header and in its item list: one counts as
// the new one by its header's fixed part (size, class, flags) and its length.
std::string Comparable(const fs::path& file) {
  std::string bytes = ReadFileBytes(file);
#ifdef _WIN32
  if (file.extension() == ".lnk" && bytes.size() >= 28 && bytes[0] == 0x4C) {
    return "a shell link of " + std::to_string(bytes.size()) + " bytes: " + bytes.substr(0, 28);
  }
#endif
  return bytes;
}

class ReinstallFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    VersionText = Text::Literal("1.511");
    folder_ = home_.Root() / "Velomark1.511";
    ASSERT_TRUE(Install()) << "the first installation";
    // What a complete installation leaves, and an earlier one that differs in every file.
    for (const fs::path& file : Files()) {
      new_[file] = Comparable(file);
      earlier_[file] = "the earlier " + test_support::Utf8(file.filename());
    }
    ASSERT_EQ(new_.size(), 6u) << "the archive, three members, the shortcut and the launcher";
  }

  void TearDown() override { platform::StandBeneathFiles(nullptr); }

  bool Install() {
    RecordedWrites().clear();
    SetCurrentPage(2);
    SetInstallFolderText(platform::Utf8ToGbk(test_support::Utf8(folder_)).value());
    InstallWorker();
    return RecordedWrites().size() == 8;  // eight writes: no heading that says it failed
  }

  // Every file under the installation's three folders.
  std::set<fs::path> Files() const {
    std::set<fs::path> files;
    for (const fs::path& root : {folder_, home_.Desktop(), home_.ProgramTemporaryFolder()}) {
      for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) files.insert(entry.path());
      }
    }
    return files;
  }

  void PutTheEarlierInstallationBack() {
    for (const fs::path& file : Files()) {
      if (!earlier_.contains(file)) fs::remove(file);
    }
    for (const auto& [file, bytes] : earlier_) test_support::WriteFileBytes(file, bytes);
  }

  // Each file the earlier one or the new one (or left by an ended run beside them, to be swept);
  // all new after a success.
  void ExpectOldOrNew(bool succeeded, bool ended) {
    for (const fs::path& file : Files()) {
      if (!new_.contains(file)) {
        EXPECT_TRUE(ended) << "left beside the files: " << file;
        continue;
      }
      const std::string bytes = Comparable(file);
      EXPECT_TRUE(bytes == new_[file] || (!succeeded && bytes == earlier_[file]))
          << file << (succeeded ? " is not the new file after a success" : " is neither");
    }
    for (const auto& [file, bytes] : new_) EXPECT_TRUE(fs::exists(file)) << file << " is gone";
  }

  void ExpectANewRunInstallsEverything() {
    platform::StandBeneathFiles(nullptr);  // and every folder is swept again, as in a new process
    ASSERT_TRUE(Install()) << "the run after";
    std::set<fs::path> files = Files();
    for (const auto& [file, bytes] : new_) {
      EXPECT_TRUE(files.erase(file) == 1 && Comparable(file) == bytes)
          << file << " after the run after is not what a first run leaves";
    }
    for (const fs::path& file : files) ADD_FAILURE() << "the run after left " << file;
  }

  test_support::PrivateHome home_;
  fs::path folder_;
  std::map<fs::path, std::string> new_;
  std::map<fs::path, std::string> earlier_;
};

// The operations to fault: every one but a long run of writes, where the first, one in the middle
// and the last stand for the rest.
std::vector<std::size_t> StepsToFault(const std::vector<FileOperation>& operations) {
  std::vector<std::size_t> steps;
  for (std::size_t at = 0; at < operations.size(); ++at) {
    if (operations[at] != FileOperation::kWrite) {
      steps.push_back(at + 1);
      continue;
    }
    std::size_t end = at;
    while (end < operations.size() && operations[end] == FileOperation::kWrite) ++end;
    for (const std::size_t step : std::set<std::size_t>{at, at + (end - at) / 2, end - 1}) {
      steps.push_back(step + 1);
    }
    at = end - 1;
  }
  return steps;
}

TEST_F(ReinstallFaults, EveryFileIsTheEarlierOrTheNewOneWhateverStepFails) {
  PutTheEarlierInstallationBack();
  FaultAt counting(0, FileFault::kDiskFull);
  platform::StandBeneathFiles(&counting);
  ASSERT_TRUE(Install()) << "the reinstallation without a fault";
  const std::vector<FileOperation> operations = counting.Operations();
  ExpectOldOrNew(true, false);
  ASSERT_GT(operations.size(), 20u);

  for (const FileFault fault :
       {FileFault::kDiskFull, FileFault::kAccessDenied, FileFault::kEnded}) {
    for (const std::size_t step : StepsToFault(operations)) {
      SCOPED_TRACE(testing::Message() << "fault " << static_cast<int>(fault) << " at step " << step
                                      << " of " << operations.size());
      PutTheEarlierInstallationBack();
      FaultAt faults(step, fault);
      platform::StandBeneathFiles(&faults);
      const bool succeeded = Install();
      ExpectOldOrNew(succeeded, fault == FileFault::kEnded);
      ExpectANewRunInstallsEverything();
      if (HasFailure()) return;  // one step's report is enough to go on
    }
  }
}

// Another copy's archive put at the temporary name between this copy's write and its hold, as a
// second copy that installs another build at the same moment would: this copy must not extract
// it. On Linux the folder's flush is the step between them (the archive just placed, nothing held
// yet); on Windows the archive's handle is still open then, and two copies there are tried under
// Wine (wine_gui.holds).
#ifndef _WIN32
class SwapArchiveOnceItIsPlaced : public platform::FileFaults {
 public:
  SwapArchiveOnceItIsPlaced(fs::path archive, std::vector<unsigned char> other)
      : archive_(std::move(archive)), other_(std::move(other)) {}
  std::optional<FileFault> Before(FileOperation operation) override {
    if (swapped_) return std::nullopt;
    if (placed_) {
      const fs::path beside = archive_.string() + ".other";
      test_support::WriteFileBytes(beside, std::string(other_.begin(), other_.end()));
      fs::rename(beside, archive_);
      swapped_ = true;
    }
    placed_ = placed_ || operation == FileOperation::kRename;  // the archive is placed first
    return std::nullopt;
  }
  bool Swapped() const { return swapped_; }

 private:
  fs::path archive_;
  std::vector<unsigned char> other_;
  bool placed_ = false;
  bool swapped_ = false;
};

TEST_F(ReinstallFaults, AnotherCopysArchiveAtTheTemporaryNameIsNeverExtracted) {
  PutTheEarlierInstallationBack();
  // A whole, valid archive of the same members with other bytes: extracted, it would install.
  std::vector<std::pair<zip_writer::MemberHeader, std::string>> members;
  for (const char* name : {"1.ec", "wke.dll", "Velomark1.511.exe"}) {
    zip_writer::MemberHeader header;
    header.name = name;
    members.emplace_back(header, std::string("another copy's ") + name);
  }
  fs::path archive;
  for (const fs::path& file : Files()) {
    if (file.parent_path() == home_.ProgramTemporaryFolder()) archive = file;
  }
  ASSERT_FALSE(archive.empty());
  SwapArchiveOnceItIsPlaced swap(archive, zip_writer::BuildArchive(members));
  platform::StandBeneathFiles(&swap);
  EXPECT_FALSE(Install()) << "an installation from another copy's archive";
  platform::StandBeneathFiles(nullptr);
  ASSERT_TRUE(swap.Swapped());
  for (const char* name : {"1.ec", "wke.dll", "Velomark1.511.exe"}) {
    EXPECT_EQ(ReadFileBytes(folder_ / name), earlier_[folder_ / name]) << name;
  }
  ExpectANewRunInstallsEverything();
}
#endif

}  // namespace

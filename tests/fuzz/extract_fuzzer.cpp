// libFuzzer target: arbitrary bytes as the archive that ExtractArchive installs. Besides the
// sanitizers' findings, an escape from the destination and a result other than 0 or 1 are faults.
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "install/extract_archive.h"
#include "platform/common/file_faults.h"

namespace {

namespace fs = std::filesystem;

// A folder of its own holding only the archive and the folders down to the destination.
const fs::path& Sandbox() {
  static const fs::path sandbox = [] {
    std::string name = (fs::temp_directory_path() / "extract-fuzz-XXXXXX").string();
    if (mkdtemp(name.data()) == nullptr) std::abort();
    return fs::path(name);
  }();
  return sandbox;
}

[[noreturn]] void Fault(const char* what) {
  std::fprintf(stderr, "extract_fuzzer: %s\n", what);
  std::abort();
}

// Flushes answered at once: what reaches the disk and when is the durability tests' matter; here
// every flush would only bury the parsing and the name rules, which run exactly as in the program.
class AnswerFlushesAtOnce : public platform::FileFaults {
 public:
  std::optional<platform::FileFault> Before(platform::FileOperation operation) override {
    if (operation == platform::FileOperation::kFlush) return platform::FileFault::kAnsweredAtOnce;
    return std::nullopt;
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static AnswerFlushesAtOnce answer;
  platform::StandBeneathFiles(&answer);
  return 0;
}

// The destination lies this many folders below the sandbox, so that a member climbing out of it
// by any number of levels up to this one still lands inside the sandbox, where it is seen.
constexpr int kDepth = 6;

std::string LevelName(int level) {
  return level < kDepth ? "level" + std::to_string(level) : "dest";
}

// The names in `folder` besides "." and "..", or a fault when it can't be read. One system call
// into a buffer of the harness's own: a directory stream's allocation on every run, under the
// sanitizers, cost more than the rest of the check.
std::vector<std::string> NamesIn(const std::string& folder) {
  const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) Fault("a folder of the sandbox can't be opened");
  static std::array<char, 64 * 1024> buffer;
  std::vector<std::string> names;
  for (;;) {
    const long length = syscall(SYS_getdents64, descriptor, buffer.data(), buffer.size());
    if (length < 0) Fault("a folder of the sandbox can't be read");
    if (length == 0) break;
    for (long at = 0; at < length;) {
      dirent64 entry;
      std::memcpy(&entry, buffer.data() + at, offsetof(dirent64, d_name));
      const std::string name(buffer.data() + at + offsetof(dirent64, d_name));
      if (name != "." && name != "..") names.push_back(name);
      at += entry.d_reclen;
    }
  }
  close(descriptor);
  return names;
}

// One extraction into `destination`; the sandbox is then checked for anything outside it: each
// folder down to the destination holds only the next one (the sandbox also the archive), and the
// destination, whose contents may be anything, is not walked.
int ExtractChecked(const fs::path& archive, const fs::path& destination) {
  const int result = ExtractArchive(archive.c_str(), destination.c_str());
  if (result != 0 && result != 1) Fault("a result other than 0 or 1");
  const std::string archive_name = archive.filename().native();
  std::string folder = Sandbox().native();
  for (int level = 0; level <= kDepth; ++level) {
    const std::string next = LevelName(level);
    for (const std::string& name : NamesIn(folder)) {
      if (name != next && !(level == 0 && name == archive_name)) {
        Fault("a member left the destination");
      }
    }
    folder += "/" + next;
  }
  if (folder != destination.native()) Fault("the sandbox's folders are not the destination's");
  return result;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path archive = Sandbox() / "archive.zip";
  fs::path destination = Sandbox();
  for (int level = 0; level <= kDepth; ++level) destination /= LevelName(level);
  {
    std::ofstream out(archive, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }

  // The folders down to the destination stay from run to run (nothing else in the sandbox does:
  // anything outside the destination is a fault); the destination goes after each run.
  ExtractChecked(archive, destination);
  std::error_code error;
  fs::remove_all(destination, error);
  return 0;
}

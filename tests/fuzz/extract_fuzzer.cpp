// libFuzzer target: arbitrary bytes as the archive that ExtractArchive installs. Besides the
// sanitizers' findings, an escape from the destination and a result other than 0 or 1 are faults.
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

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

// Whether `path` is `folder` or lies in it (the sandbox's own paths, which hold no "..").
bool Within(const std::string& path, const std::string& folder) {
  return path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

// One extraction into `destination`; the sandbox is then checked for anything outside it.
int ExtractChecked(const fs::path& archive, const fs::path& destination) {
  std::error_code error;
  fs::remove_all(destination, error);
  const int result = ExtractArchive(archive.c_str(), destination.c_str());
  if (result != 0 && result != 1) Fault("a result other than 0 or 1");
  // The whole sandbox: only the archive, the folders down to the destination and what lies in it.
  const std::string& archive_name = archive.native();
  const std::string& destination_name = destination.native();
  for (const auto& entry : fs::recursive_directory_iterator(Sandbox())) {
    const std::string& path = entry.path().native();
    if (path != archive_name && !Within(destination_name, path) &&
        !Within(path, destination_name)) {
      Fault("a member left the destination");
    }
  }
  return result;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path archive = Sandbox() / "archive.zip";
  fs::path destination = Sandbox();
  for (int level = 0; level < kDepth; ++level) destination /= "level" + std::to_string(level);
  destination /= "dest";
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

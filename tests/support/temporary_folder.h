#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>

namespace test_support {

// Removes the folder with everything in it. On Windows a read-only file can't be deleted, so the
// attribute is cleared first.
inline void RemoveAll(const std::filesystem::path& folder) {
  std::error_code ignored;
#ifdef _WIN32
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ignored)) {
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add, ignored);
  }
#endif
  std::filesystem::remove_all(folder, ignored);
}

// A new folder under `under` (the system's temporary folder), or an empty path when none can be
// made.
inline std::filesystem::path MakeTemporaryFolder(
    const std::filesystem::path& under = std::filesystem::temp_directory_path()) {
#ifdef _WIN32
  // Windows has no mkdtemp: a random name, taken only if create_directory makes it new.
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto name = "velomark-test-" + std::to_string(random());
    const auto candidate = under / name;
    std::error_code error;
    if (std::filesystem::create_directory(candidate, error)) return candidate;
  }
  return {};
#else
  std::string name = (under / "velomark-test-XXXXXX").string();
  if (mkdtemp(name.data()) == nullptr) return {};
  return name;
#endif
}

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TemporaryFolder {
 public:
  TemporaryFolder() : path_(MakeTemporaryFolder()) {}
  explicit TemporaryFolder(const std::filesystem::path& under)
      : path_(MakeTemporaryFolder(under)) {}
  ~TemporaryFolder() {
    if (!path_.empty()) RemoveAll(path_);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A file's bytes, or an empty string when it can't be read.
inline std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace test_support

// libFuzzer target: arbitrary bytes as the archive that ExtractArchive installs, once with every
// member streamed and once with deflated members tried whole first, as the program does. Besides
// the sanitizers' findings, an escape from the destination, a result other than 0 or 1 and any
// difference between the two ways (result, names, bytes) are faults.
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <system_error>

#include "install/extract_archive.h"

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

}  // namespace

// The destination lies this many folders below the sandbox, so that a member climbing out of it
// by any number of levels up to this one still lands inside the sandbox, where it is seen.
constexpr int kDepth = 6;

bool Within(const fs::path& path, const fs::path& folder) {
  const auto [end, ignored] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return end == folder.end();
}

// Everything under `folder`: each path with its bytes, or a mark for a folder.
std::map<fs::path, std::string> Contents(const fs::path& folder) {
  std::map<fs::path, std::string> contents;
  std::error_code error;
  for (const auto& entry : fs::recursive_directory_iterator(folder, error)) {
    std::string bytes = "(not a file)";
    if (entry.is_regular_file()) {
      std::ifstream in(entry.path(), std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    contents[entry.path()] = std::move(bytes);
  }
  return contents;
}

// One extraction into `destination`; the sandbox is then checked for anything outside it.
int ExtractChecked(const fs::path& archive, const fs::path& destination,
                   std::uint64_t whole_member_bound) {
  std::error_code error;
  fs::remove_all(Sandbox() / "level0", error);
  const int result = ExtractArchive(archive.c_str(), destination.c_str(), nullptr,
                                    ExtractOptions{whole_member_bound, nullptr});
  if (result != 0 && result != 1) Fault("a result other than 0 or 1");
  // The whole sandbox: only the archive, the folders down to the destination and what lies in it.
  for (const auto& entry : fs::recursive_directory_iterator(Sandbox())) {
    const fs::path& path = entry.path();
    if (path != archive && !Within(destination, path) && !Within(path, destination)) {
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

  const int streamed = ExtractChecked(archive, destination, 0);
  const auto streamed_contents = Contents(Sandbox() / "level0");
  const int whole = ExtractChecked(archive, destination, kWholeMemberBound);
  if (whole != streamed) Fault("inflating whole changed the result");
  if (Contents(Sandbox() / "level0") != streamed_contents) {
    Fault("inflating whole changed what was written");
  }
  std::error_code error;
  fs::remove_all(Sandbox() / "level0", error);
  return 0;
}

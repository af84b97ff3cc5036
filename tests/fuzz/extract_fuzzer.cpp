// libFuzzer target: arbitrary bytes as the archive that ExtractArchive installs. Besides the
// sanitizers' findings, an escape from the destination and a result other than 0 or 1 are
// faults.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "install/extract_archive.h"

namespace {

namespace fs = std::filesystem;

// A folder of its own holding only the archive and the destination.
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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path archive = Sandbox() / "archive.zip";
  const fs::path destination = Sandbox() / "dest";
  std::error_code error;
  fs::remove_all(destination, error);
  {
    std::ofstream out(archive, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }

  const int result = ExtractArchive(archive.c_str(), destination.c_str());
  if (result != 0 && result != 1) Fault("a result other than 0 or 1");
  for (const auto& entry : fs::directory_iterator(Sandbox())) {
    if (entry.path() != archive && entry.path() != destination)
      Fault("a member left the destination");
  }
  fs::remove_all(destination, error);
  return 0;
}

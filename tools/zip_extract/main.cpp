// zip-extract ARCHIVE DEST: runs the setup program's extraction on an archive, for diagnostics
// and benchmarks. The last line of output is the result (1, 0 or -1); the exit code is 0, or 2
// for wrong usage.
#include <cstdio>
#include <optional>
#include <string>

#include "common/text.h"
#include "install/extract_archive.h"
#ifdef _WIN32
#include "platform/win32/wide_text.h"
#else
#include "platform/text_codec.h"
#endif

namespace {

int Run(const std::optional<std::string>& archive, const std::optional<std::string>& destination) {
  if (!archive || !destination) {
    std::fprintf(stderr, "zip-extract: the paths must be writable in GBK\n");
    return 2;
  }
  std::printf("%d\n", ExtractArchive(archive->c_str(), destination->c_str()));
  return 0;
}

void Usage() {
  std::fprintf(stderr, "usage: zip-extract ARCHIVE DEST\n");
}

}  // namespace

// The program's paths are GBK. The command line is UTF-16 on Windows, where the narrow one would
// be in the system's ANSI code page; UTF-8 elsewhere.
#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    Usage();
    return 2;
  }
  return Run(platform::WideToGbk(argv[1]), platform::WideToGbk(argv[2]));
}
#else
int main(int argc, char** argv) {
  if (argc != 3) {
    Usage();
    return 2;
  }
  return Run(platform::Utf8ToGbk(argv[1]), platform::Utf8ToGbk(argv[2]));
}
#endif

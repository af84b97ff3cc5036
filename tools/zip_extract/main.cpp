// zip-extract ARCHIVE DEST: runs the setup program's extraction on an archive, for diagnostics
// and benchmarks. The last line of output is the result (1, 0 or -1); the exit code is 0, or 2
// for wrong usage.
#include <cstdio>
#include <optional>
#include <string>

#include "common/text.h"
#include "install/extract_archive.h"
#include "platform/text_codec.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: zip-extract ARCHIVE DEST\n");
    return 2;
  }
  // The program's paths are GBK; the command line is UTF-8.
  const std::optional<std::string> archive = platform::Utf8ToGbk(argv[1]);
  const std::optional<std::string> destination = platform::Utf8ToGbk(argv[2]);
  if (!archive || !destination) {
    std::fprintf(stderr, "zip-extract: the paths must be writable in GBK\n");
    return 2;
  }
  std::printf("%d\n", ExtractArchive(archive->c_str(), destination->c_str()));
  return 0;
}

// One whole installation through the code the install worker runs, without the window: the
// temporary archive, the extraction into FOLDER, the shortcut and the launcher. Property writes go
// to a recording stand-in. Prints the time it took in microseconds.
//   install-once FOLDER
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "app/globals.h"
#include "app/install_worker.h"
#include "tests/worker/recording_window.h"
#ifdef _WIN32
#include "platform/win32/wide_text.h"
#else
#include "platform/text_codec.h"
#endif

namespace {

int Run(int argc, const std::optional<std::string>& folder) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: install-once FOLDER\n");
    return 2;
  }
  if (!folder) {
    std::fprintf(stderr, "install-once: the folder must be writable in GBK\n");
    return 2;
  }
  SetInstallFolderText(*folder);
  SetCurrentPage(2);
  VersionText = Text::Literal("1.511");
  const auto start = std::chrono::steady_clock::now();
  InstallWorker();
  const auto elapsed = std::chrono::steady_clock::now() - start;
  std::printf("%lld\n",
              static_cast<long long>(
                  std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count()));
  return RecordedWrites().size() == 8 ? 0 : 1;  // eight writes: the installation succeeded
}

}  // namespace

// The program's paths are GBK. The command line is UTF-16 on Windows, where the narrow one would
// be in the system's ANSI code page; UTF-8 elsewhere.
#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
  return Run(argc, argc == 2 ? platform::WideToGbk(argv[1]) : std::nullopt);
}
#else
int main(int argc, char** argv) {
  return Run(argc, argc == 2 ? platform::Utf8ToGbk(argv[1]) : std::nullopt);
}
#endif

// One whole installation through the code the install worker runs, without the window: the
// temporary archive, the extraction into FOLDER, the shortcut and the launcher. Property writes go
// to a recording stand-in. Prints the time it took in microseconds.
//   install-once FOLDER
#include <chrono>
#include <cstdio>

#include "app/globals.h"
#include "app/install_worker.h"
#include "platform/text_codec.h"
#include "tests/worker/recording_window.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: install-once FOLDER\n");
    return 2;
  }
  SetInstallFolderText(platform::Utf8ToGbk(argv[1]).value_or(""));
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

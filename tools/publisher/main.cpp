// The publisher's payload on the command line, for ./dev release --payload and ./dev check-payload:
//   publisher-payload pack FOLDER ARCHIVE
//       makes ARCHIVE from FOLDER (see pack_folder.h)
//   publisher-payload check ARCHIVE [INSTALL_FOLDER]
//       checks ARCHIVE as the setup program would take it (see check_archive.h), names against
//       INSTALL_FOLDER (a Windows path, UTF-8) or a long one
//   publisher-payload list ARCHIVE
//       lists ARCHIVE's members as they will be installed, and what a publisher should know of
//       them (see list_payload.h)
// Each refusal is one line, "NAME: reason", and the exit status 1. A check that passes prints
// "MEMBERS PACKED UNPACKED" (the count and the bytes) and exits 0. Paths are UTF-8.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_codec.h"
#include "tools/publisher/check_archive.h"
#include "tools/publisher/list_payload.h"
#include "tools/publisher/pack_folder.h"

namespace {

int Report(const std::vector<std::string>& refusals) {
  for (const std::string& line : refusals) std::printf("%s\n", line.c_str());
  return refusals.empty() ? 0 : 1;
}

int Usage() {
  std::fprintf(stderr,
               "usage: publisher-payload pack FOLDER ARCHIVE\n"
               "       publisher-payload check ARCHIVE [INSTALL_FOLDER]\n"
               "       publisher-payload list ARCHIVE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view verb = argc > 1 ? argv[1] : "";
  if (verb == "pack" && argc == 4) return Report(PackFolder(argv[2], argv[3]));
  if (verb == "check" && (argc == 3 || argc == 4)) {
    const auto archive = platform::Utf8ToGbk(argv[2]);
    const auto folder = argc == 4 ? platform::Utf8ToGbk(argv[3]) : LongInstallFolder();
    if (!archive || !folder) return Report({"arguments: not UTF-8"});
    const PayloadCheck check = CheckPayload(*archive, *folder);
    if (!check.refusals.empty()) return Report(check.refusals);
    std::printf("%llu %llu %llu\n", static_cast<unsigned long long>(check.members),
                static_cast<unsigned long long>(check.packed),
                static_cast<unsigned long long>(check.unpacked));
    return 0;
  }
  if (verb == "list" && argc == 3) {
    const auto archive = platform::Utf8ToGbk(argv[2]);
    if (!archive) return Report({"arguments: not UTF-8"});
    for (const std::string& line : ListPayload(*archive)) std::printf("%s\n", line.c_str());
    return 0;
  }
  return Usage();
}

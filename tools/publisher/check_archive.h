#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the setup program would make of an archive as its payload, found before a release is made:
// every reason it would install the archive wrongly or not at all, one per line, each naming the
// member (or "archive" for the whole). Member names are checked with the program's own rules
// against `install_folder`, a long but plausible installation folder (GBK), so that a name within
// the path limit here is within it on a user's machine too.
struct PayloadCheck {
  std::vector<std::string> refusals;  // UTF-8, "NAME: reason"
  std::uint64_t members = 0;
  std::uint64_t packed = 0;    // the archive's size
  std::uint64_t unpacked = 0;  // the members' stated sizes, summed
};

// The installation folder names are checked against unless told otherwise: a 64-character user
// name under the roaming application data folder, as Windows makes it.
std::string LongInstallFolder();

// The archive at `archive_path` (GBK, as the program's paths are).
PayloadCheck CheckPayload(const std::string& archive_path, const std::string& install_folder);

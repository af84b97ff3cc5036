#include "tools/publisher/check_archive.h"

#include <stdlib.h>

#include <array>
#include <filesystem>
#include <optional>
#include <string_view>

#include "install/archive_reader.h"
#include "install/extract_archive.h"
#include "install/member_attributes.h"
#include "install/member_path.h"
#include "install/path_text.h"
#include "platform/files.h"
#include "platform/text_codec.h"

namespace {

constexpr std::uint32_t kUtf8NamesFlag = 0x0800;  // the language encoding flag
constexpr std::string_view kProgramMember = "Velomark1.511.exe";
// The payload travels inside the program's image, whose size Windows holds in 32 bits and loads
// only below 2 GiB.
constexpr std::uint64_t kMaxArchiveSize = (std::uint64_t{1} << 31) - (std::uint64_t{64} << 20);
constexpr std::uint32_t kUnixLinkMode = 0120000;

// A member name as a publisher reads it: UTF-8 from the program's GBK, or the bytes escaped.
std::string Shown(std::string_view name) {
  if (auto utf8 = platform::GbkToUtf8(std::string(name))) return *utf8;
  std::string escaped;
  for (const char byte : name) {
    const auto value = static_cast<unsigned char>(byte);
    if (value >= 0x20 && value < 0x7f) {
      escaped += byte;
    } else {
      static constexpr char kHex[] = "0123456789abcdef";
      escaped += "\\x";
      escaped += kHex[value >> 4];
      escaped += kHex[value & 15];
    }
  }
  return escaped;
}

// A link as archives made on Unix store it: the mode's file type in the attributes' upper half.
bool IsUnixLink(const MemberInfo& info) {
  constexpr std::uint32_t kUnix = 3;
  return (info.version_made_by >> 8) == kUnix &&
         ((info.external_attributes >> 16) & 0170000) == kUnixLinkMode;
}

// Whatever the checks above don't name: the program's own extraction, into a folder of its own that
// goes afterwards, must work the archive through to its end.
bool ExtractsWhole(const std::string& archive_path) {
  std::error_code error;
  std::string folder =
      (std::filesystem::temp_directory_path(error) / "payload-check-XXXXXX").string();
  if (error || mkdtemp(folder.data()) == nullptr) return false;
  const std::optional<std::string> destination = platform::Utf8ToGbk(folder + "/installed");
  const bool whole = destination && ExtractArchive(archive_path.c_str(), destination->c_str()) == 1;
  std::filesystem::remove_all(folder, error);
  return whole;
}

}  // namespace

std::string LongInstallFolder() {
  return "C:\\Users\\" + std::string(64, 'u') + "\\AppData\\Roaming\\Velomark1.511";
}

PayloadCheck CheckPayload(const std::string& archive_path, const std::string& install_folder) {
  PayloadCheck check;
  const auto refuse = [&check](std::string_view name, const std::string& reason) {
    check.refusals.push_back(std::string(name) + ": " + reason);
  };
  platform::File file = platform::OpenExistingForReading(archive_path.c_str());
  const long long size = file.IsOpen() ? file.Seek(0, platform::File::From::kEnd) : -1;
  if (size < 0 || file.Seek(0, platform::File::From::kBegin) < 0) {
    refuse("archive", "can't be read");
    return check;
  }
  check.packed = static_cast<std::uint64_t>(size);
  if (check.packed > kMaxArchiveSize) {
    refuse("archive", std::to_string(check.packed) +
                          " bytes: the program carries at most 2 GiB less 64 MiB in its image");
  }
  const std::optional<std::string> root = RootFolder(install_folder);
  if (!root) {
    refuse("archive", "the installation folder to check against is longer than a path may be");
    return check;
  }

  ArchiveReader reader(file);
  if (!reader.IsOpen()) {
    refuse("archive", "is no ZIP archive the program can read");
    return check;
  }
  bool has_program = false;
  std::array<char, 0x10000> name_buffer{};
  ArchiveReader::Step step = reader.First();
  for (; step == ArchiveReader::Step::kMember; step = reader.Next()) {
    MemberInfo info;
    std::string_view name;
    if (!reader.CurrentInfo(info, name_buffer, name)) break;
    ++check.members;
    check.unpacked += info.uncompressed_size;
    // A name flagged UTF-8 is shown as its maker meant it, any other as the program reads it.
    const std::string shown = (info.flags & kUtf8NamesFlag) != 0 ? std::string(name) : Shown(name);
    if (name == kProgramMember && !IsFolderMember(info.external_attributes)) has_program = true;
    if ((info.flags & kUtf8NamesFlag) != 0) {
      refuse(shown,
             "its name is stored as UTF-8 (the language encoding flag), which the program reads "
             "as GBK: make the payload from the folder (--payload FOLDER), which stores GBK names");
      continue;
    }
    if ((info.flags & kEncryptedFlags) != 0) {
      refuse(shown, "encrypted: the program installs no encrypted member");
      continue;
    }
    if (info.method != kMethodStored && info.method != kMethodDeflated) {
      refuse(shown, "compressed with method " + std::to_string(info.method) +
                        ": the program reads only stored and deflated members");
      continue;
    }
    if (info.name_length > kMaxPathBytes || !IsSafeMemberName(name)) {
      refuse(shown, info.name_length > kMaxPathBytes
                        ? "its name is longer than a path may be"
                        : "the program refuses this name (it leaves the folder, names a drive or "
                          "a device, or ends in a dot or a space)");
      continue;
    }
    if (!MemberOutputPath(*root, name)) {
      refuse(shown, "its path would be longer than 259 bytes under " +
                        platform::GbkToUtf8(install_folder).value_or(install_folder));
      continue;
    }
    if (IsUnixLink(info)) {
      refuse(shown, "a link: the program would install it as a file holding the link's text");
      continue;
    }
    ArchiveReader::MemberData data = reader.OpenCurrent(info);
    if (!data.IsOpen()) {
      refuse(shown, "its local header disagrees with its central record");
      continue;
    }
    const bool copied = data.CopyTo([](std::span<const unsigned char>) { return true; });
    if (!copied || !data.IsComplete()) {
      refuse(shown, "its data is damaged: it doesn't inflate to its stated size with its CRC-32");
    }
  }
  if (step != ArchiveReader::Step::kEnd) {
    refuse("archive", "its central directory can't be read to its end");
  }
  if (!has_program) {
    refuse(std::string(kProgramMember),
           "missing at the archive's root: the shortcut and the "
           "launcher would start nothing");
  }
  if (check.refusals.empty() && !ExtractsWhole(archive_path)) {
    refuse("archive",
           "the program's own extraction of it fails (its first bytes may be no member's "
           "header, or a member's headers disagree)");
  }
  return check;
}

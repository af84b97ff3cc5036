#include "tools/publisher/check_archive.h"

#include <stdlib.h>

#include <array>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "common/product_names.h"
#include "install/archive_reader.h"
#include "install/extract_archive.h"
#include "install/member_attributes.h"
#include "install/member_path.h"
#include "install/path_text.h"
#include "platform/files.h"
#include "platform/text_codec.h"
#include "tools/publisher/name_clashes.h"
#include "tools/publisher/shown_name.h"

namespace {

// The payload travels inside the program's image, whose size Windows holds in 32 bits and loads
// only below 2 GiB.
constexpr std::uint64_t kMaxArchiveSize = (std::uint64_t{1} << 31) - (std::uint64_t{64} << 20);
constexpr std::uint32_t kUnixLinkMode = 0120000;
// An archive that unpacks to more than a hundred times its size, and to more than a gibibyte, is
// no ordinary application: ordinary files rarely pack smaller than a tenth. A deflate stream of
// zeros unpacks to a thousand times its size.
constexpr std::uint64_t kBombRatio = 100;
constexpr std::uint64_t kBombFloor = std::uint64_t{1} << 30;

std::string ProgramMember() {
  return std::string(kProductName) + kProductVersion + ".exe";
}

// Why the program refuses a name, one reason for each fault found.
std::vector<std::string> NameReasons(unsigned faults) {
  static constexpr std::pair<unsigned, const char*> kReasons[] = {
      {kNameMalformed,
       "its name is no GBK text: a byte follows a lead byte that it can't follow, or a lead byte "
       "ends it"},
      {kNameAbsolute, "its name starts at a drive or at the root, outside the installation folder"},
      {kNameUpward, "its name climbs out of the installation folder (a level \"..\")"},
      {kNameDevice,
       "its name has a level Windows reads as a device (CON, PRN, AUX, NUL, COM1-9, LPT1-9...)"},
      {kNameForbiddenCharacter,
       "its name holds a character Windows forbids in a name (: < > \" | ? * or a control "
       "character)"},
      {kNameTrimmedEnd, "its name has a level ending in a dot or a space, which Windows drops"},
  };
  std::vector<std::string> reasons;
  for (const auto& [fault, reason] : kReasons) {
    if ((faults & fault) != 0) reasons.emplace_back(reason);
  }
  return reasons;
}

// A link as archives made on Unix store it: the mode's file type in the attributes' upper half.
bool IsUnixLink(const MemberInfo& info) {
  constexpr std::uint32_t kUnix = 3;
  return (info.version_made_by >> 8) == kUnix &&
         ((info.external_attributes >> 16) & 0170000) == kUnixLinkMode;
}

// The folder the check extracts into, removed with everything in it when the check ends (on
// Ctrl-C, tools/payload.sh removes the TMPDIR it is in).
class ScratchFolder {
 public:
  ScratchFolder() {
    std::error_code error;
    path_ = (std::filesystem::temp_directory_path(error) / "payload-check-XXXXXX").string();
    if (error || mkdtemp(path_.data()) == nullptr) path_.clear();
  }
  ~ScratchFolder() {
    std::error_code error;
    if (!path_.empty()) std::filesystem::remove_all(path_, error);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// Whatever the checks above don't name: the program's own extraction, into a folder of its own that
// goes afterwards, must work the archive through to its end. A folder without the room is blamed,
// not the archive.
std::optional<std::string> ExtractionFault(const std::string& archive_path,
                                           std::uint64_t unpacked) {
  const ScratchFolder scratch;
  if (scratch.Path().empty()) return "the check can't make its temporary folder (TMPDIR)";
  std::error_code error;
  const std::filesystem::space_info space = std::filesystem::space(scratch.Path(), error);
  const auto room_fault = [&] {
    return "the temporary folder " + scratch.Path() + " has " + std::to_string(space.available) +
           " bytes free, and the check extracts " + std::to_string(unpacked) +
           " there: give TMPDIR a folder with the room";
  };
  if (!error && space.available < unpacked) return room_fault();
  const std::optional<std::string> destination = platform::Utf8ToGbk(scratch.Path() + "/installed");
  if (destination && ExtractArchive(archive_path.c_str(), destination->c_str()) == 1) {
    return std::nullopt;
  }
  if (!error &&
      std::filesystem::space(scratch.Path(), error).available < (std::uint64_t{1} << 20)) {
    return room_fault();
  }
  return "the program's own extraction of it fails (its first bytes may be no member's header, or "
         "a member's headers disagree)";
}

}  // namespace

std::string LongInstallFolder() {
  return "C:\\Users\\" + std::string(64, 'u') + "\\AppData\\Roaming\\" + kProductName +
         kProductVersion;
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
  // Sizes first, from the central directory: a bomb is refused before anything is inflated.
  const std::optional<std::uint64_t> stated = reader.UnpackedSize();
  if (stated && *stated > kBombFloor && *stated / kBombRatio > check.packed) {
    refuse("archive", "it would unpack to " + std::to_string(*stated) + " bytes from " +
                          std::to_string(check.packed) +
                          ", more than a hundred times its size: an archive bomb, or no "
                          "ordinary application");
    return check;
  }

  const std::string program_member = ProgramMember();
  bool has_program = false;
  NameClashes clashes;
  std::array<char, 0x10000> name_buffer{};
  ArchiveReader::Step step = reader.First();
  for (; step == ArchiveReader::Step::kMember; step = reader.Next()) {
    MemberInfo info;
    std::string_view name;
    if (!reader.CurrentInfo(info, name_buffer, name)) break;
    ++check.members;
    check.unpacked += info.uncompressed_size;
    const bool folder = IsFolderMember(info.external_attributes) ||
                        (!name.empty() && LastSeparatorOffset(name) == name.size() - 1);
    if (name == program_member && !folder) has_program = true;
    if (!info.name_is_text) {
      refuse(ShownBytes(name),
             "its name is flagged UTF-8 (the language encoding flag) but is no UTF-8");
      continue;
    }
    // Every problem of the member is named, one line each.
    const std::string shown = ShownGbk(name);
    const std::size_t refused_before = check.refusals.size();
    if ((info.flags & kEncryptedFlags) != 0) {
      refuse(shown, "encrypted: the program installs no encrypted member");
    }
    if (info.method != kMethodStored && info.method != kMethodDeflated) {
      refuse(shown, "compressed with method " + std::to_string(info.method) +
                        ": the program reads only stored and deflated members");
    }
    const unsigned faults = NameFaults(name);
    for (const std::string& reason : NameReasons(faults)) refuse(shown, reason);
    if (info.name_length > kMaxPathBytes) {
      refuse(shown, "its name is longer than a path may be (259 bytes)");
    } else if (faults == 0 && !MemberOutputPath(*root, name)) {
      refuse(shown, "its path would be longer than 259 bytes under " +
                        platform::GbkToUtf8(install_folder).value_or(install_folder));
    }
    if (faults == 0) {
      for (const std::string& clash : clashes.Add(name, folder)) refuse(shown, clash);
    }
    if (IsUnixLink(info)) {
      refuse(shown, "a link: the program would install it as a file holding the link's text");
    }
    if (check.refusals.size() != refused_before) continue;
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
    refuse(program_member,
           "missing at the archive's root: the shortcut and the launcher would start nothing");
  }
  if (check.refusals.empty()) {
    if (const auto fault = ExtractionFault(archive_path, check.unpacked)) refuse("archive", *fault);
  }
  return check;
}

#include "install/extract_archive.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "install/archive_reader.h"
#include "install/folder_rules.h"
#include "install/member_attributes.h"
#include "install/member_file.h"
#include "install/member_group.h"
#include "install/member_path.h"
#include "install/member_times.h"
#include "install/path_text.h"
#include "platform/files.h"

namespace {

// The working memory of one extraction, allocated once: a local extra field and a member name.
struct Buffers {
  std::array<unsigned char, 0xFFFF> local_extra;
  std::array<char, kMaxPathBytes + 1> name;
  MemberWriting writing;
};

// The first 32 bytes: a local file header's signature, and at offset 24 a signed 32-bit value of
// at least 1 (the upper half of the first member's size and its name length).
bool HasArchiveSignature(platform::File& archive) {
  std::array<unsigned char, 32> head{};
  std::size_t have = 0;
  while (have < head.size()) {
    const long long count = archive.Read(head.data() + have, head.size() - have);
    if (count <= 0) return false;
    have += static_cast<std::size_t>(count);
  }
  const bool signature = head[0] == 0x50 && head[1] == 0x4B && head[2] == 0x03 && head[3] == 0x04;
  const auto value = static_cast<std::int32_t>(
      static_cast<std::uint32_t>(head[24]) | static_cast<std::uint32_t>(head[25]) << 8 |
      static_cast<std::uint32_t>(head[26]) << 16 | static_cast<std::uint32_t>(head[27]) << 24);
  return signature && value >= 1;
}

// One member, the current one of `reader`, into the root folder; a file joins `group`.
bool ExtractMember(ArchiveReader& reader, const std::string& root, Buffers& buffers,
                   MemberGroup& group) {
  MemberInfo info;
  std::string_view name;
  if (!reader.CurrentInfo(info, buffers.name, name)) return false;
  if (!info.name_is_text || info.name_length > kMaxPathBytes) return false;
  if ((info.flags & kEncryptedFlags) != 0) return false;
  if (info.method != kMethodStored && info.method != kMethodDeflated) return false;

  ArchiveReader::MemberData data = reader.OpenCurrent(info);
  if (!data.IsOpen()) return false;  // the local header disagrees with the central record
  const int extra_length = data.LocalExtraField(buffers.local_extra);
  if (extra_length < 0) return false;
  const auto output_path = MemberOutputPath(root, name);
  if (!output_path) return false;

  if (IsFolderMember(info.external_attributes)) {
    if (group.Blocks(*output_path) && !group.Place()) return false;
    return platform::PathExists(output_path->c_str()) || CreateFolderChain(*output_path);
  }
  const platform::FileTimes times =
      MemberTimes(info.dos_date_time,
                  std::span(buffers.local_extra).first(static_cast<std::size_t>(extra_length)));
  return WriteMemberFile(data, info, times, *output_path, group, buffers.writing);
}

// The progress event: 100 * done / count, truncated; false when the handler asks to stop.
bool Report(const ExtractProgressHandler& handler, std::uint64_t done, std::uint64_t count) {
  if (!handler) return true;
  const int percent =
      count == 0 ? 0
                 : static_cast<int>(100.0 * static_cast<double>(done) / static_cast<double>(count));
  return handler(percent);
}

}  // namespace

int ExtractArchive(TextPiece archive_path, TextPiece destination,
                   const ExtractProgressHandler& handler) {
  if (archive_path.Get() == nullptr || TextLength(destination) == 0 ||
      !platform::PathExists(archive_path.Get())) {
    return -1;
  }
  const std::string_view destination_text(destination.Get());
  const std::optional<std::string> root = RootFolder(destination_text);
  if (!root) return 0;  // the destination with its separator is longer than a path may be
  if (!platform::PathExists(destination.Get()) && !CreateFolderChain(destination_text)) return 0;

  platform::File archive = platform::OpenExistingForReading(archive_path.Get());
  if (!archive.IsOpen() || !HasArchiveSignature(archive)) return 0;
  ArchiveReader reader(archive);
  if (!reader.IsOpen()) return 0;

  const std::uint64_t count = reader.CountMembers();
  const auto buffers = std::make_unique_for_overwrite<Buffers>();
  // Files written and not yet placed. Whatever ends the extraction, those written before it take
  // their places, as each member before a failing one does.
  MemberGroup group;
  ArchiveReader::Step step = reader.First();
  for (std::uint64_t index = 0;; ++index) {
    if (step == ArchiveReader::Step::kEnd) {
      if (!group.Place()) return 0;
      Report(handler, count, count);
      return 1;
    }
    if (step == ArchiveReader::Step::kFault || !ExtractMember(reader, *root, *buffers, group)) {
      group.Place();
      return 0;
    }
    if (!Report(handler, index, count)) return group.Place() ? 1 : 0;
    step = reader.Next();
  }
}

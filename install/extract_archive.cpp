#include "install/extract_archive.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "install/archive_reader.h"
#include "install/folder_rules.h"
#include "install/inflate_ahead.h"
#include "install/member_attributes.h"
#include "install/member_file.h"
#include "install/member_group.h"
#include "install/member_path.h"
#include "install/member_times.h"
#include "install/path_text.h"
#include "install/whole_member.h"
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

// The progress event: 100 * done / count, truncated; false when the handler asks to stop.
bool Report(const ExtractProgressHandler& handler, std::uint64_t done, std::uint64_t count) {
  if (!handler) return true;
  const int percent =
      count == 0 ? 0
                 : static_cast<int>(100.0 * static_cast<double>(done) / static_cast<double>(count));
  return handler(percent);
}

// A member read from the archive whose writing waits for the members before it.
struct Pending {
  enum class Kind { kRefused, kFolder, kInflatedAhead } kind = Kind::kRefused;
  MemberInfo info;
  std::string output_path;
  platform::FileTimes times{};
};

// The members, read in archive order and written in archive order. A file within the
// whole-member bound is read and handed to the inflaters ahead of its writing, so that the
// members after it inflate while it is written; a larger one streams from the archive as it is
// written, once everything before it has been. Whatever is ahead when a member fails, or when the
// handler stops the extraction, is never written.
class Extraction {
 public:
  Extraction(ArchiveReader& reader, const std::string& root, const ExtractProgressHandler& handler,
             std::uint64_t count)
      : reader_(reader), root_(root), handler_(handler), count_(count) {}

  int Run() {
    for (ArchiveReader::Step step = reader_.First();; step = reader_.Next()) {
      if (step == ArchiveReader::Step::kEnd) break;
      if (step == ArchiveReader::Step::kFault) {
        pending_.emplace_back();
        break;
      }
      const Outcome read = ReadCurrent();
      if (read == Outcome::kRefused) break;
      if (read == Outcome::kStopped) return group_.Place() ? 1 : 0;
      if (read == Outcome::kFailed) {
        group_.Place();
        return 0;
      }
    }
    const Outcome written = WriteAll();
    if (written == Outcome::kStopped) return group_.Place() ? 1 : 0;
    if (written == Outcome::kFailed) {
      group_.Place();
      return 0;
    }
    if (!group_.Place()) return 0;
    Report(handler_, count_, count_);
    return 1;
  }

 private:
  // kRefused: a member was refused as it was read; those read before it are still to be written,
  // and nothing after it is read.
  enum class Outcome { kGoOn, kRefused, kFailed, kStopped };
  static constexpr std::size_t kMaxPending = 2 * InflateAhead::kSlots;

  Outcome Refused() {
    pending_.emplace_back();
    return Outcome::kRefused;
  }

  // Reads the current member as far as its writing needs, or writes it at once when it streams.
  Outcome ReadCurrent() {
    while (pending_.size() >= kMaxPending) {
      if (const Outcome written = WriteOldest(); written != Outcome::kGoOn) return written;
    }
    MemberInfo info;
    std::string_view name;
    if (!reader_.CurrentInfo(info, buffers_->name, name)) return Refused();
    if (!info.name_is_text || info.name_length > kMaxPathBytes) return Refused();
    if ((info.flags & kEncryptedFlags) != 0) return Refused();
    if (info.method != kMethodStored && info.method != kMethodDeflated) return Refused();

    ArchiveReader::MemberData data = reader_.OpenCurrent(info);
    if (!data.IsOpen()) return Refused();  // the local header disagrees with the central record
    const int extra_length = data.LocalExtraField(buffers_->local_extra);
    if (extra_length < 0) return Refused();
    std::optional<std::string> output_path = MemberOutputPath(root_, name);
    if (!output_path) return Refused();

    if (IsFolderMember(info.external_attributes)) {
      pending_.push_back({Pending::Kind::kFolder, info, std::move(*output_path), {}});
      ++folders_pending_;
      return Outcome::kGoOn;
    }
    const platform::FileTimes times =
        MemberTimes(info.dos_date_time,
                    std::span(buffers_->local_extra).first(static_cast<std::size_t>(extra_length)));
    if (IsWholeMember(info)) {
      while (ahead_.IsFull(info)) {
        if (const Outcome written = WriteOldest(); written != Outcome::kGoOn) return written;
      }
      InflateAhead::Member& member = ahead_.Next();
      member.info = info;
      member.read = data.ReadWhole(member.compressed);
      if (CanWriteAhead(*output_path)) {
        member.path = *output_path;
        member.attributes = CreationAttributes(info.external_attributes);
        member.times = times;
      }
      ahead_.Submit();
      ahead_names_.Add(*output_path);
      pending_.push_back({Pending::Kind::kInflatedAhead, info, std::move(*output_path), times});
      return Outcome::kGoOn;
    }
    if (const Outcome written = WriteAll(); written != Outcome::kGoOn) return written;
    return Written(WriteMemberFile(
        [&data](const ArchiveReader::MemberData::PieceSink& sink) {
          return data.CopyTo(sink) && data.IsComplete();
        },
        info, times, *output_path, group_, buffers_->writing));
  }

  Outcome WriteAll() {
    while (!pending_.empty()) {
      if (const Outcome written = WriteOldest(); written != Outcome::kGoOn) return written;
    }
    return Outcome::kGoOn;
  }

  Outcome WriteOldest() {
    const Pending member = std::move(pending_.front());
    pending_.pop_front();
    switch (member.kind) {
      case Pending::Kind::kRefused:
        return Outcome::kFailed;
      case Pending::Kind::kFolder:
        --folders_pending_;
        if (group_.Blocks(member.output_path) && !group_.Place()) return Outcome::kFailed;
        return Written(platform::PathExists(member.output_path.c_str()) ||
                       CreateFolderChain(member.output_path));
      case Pending::Kind::kInflatedAhead:
        break;
    }
    InflateAhead::Member& inflated = ahead_.Oldest();
    ahead_names_.Remove(member.output_path);
    bool written = false;
    if (!inflated.path.empty()) {  // written ahead, or failed there as it would have here
      written =
          inflated.written && (!group_.Blocks(member.output_path) || group_.Place()) &&
          group_.Add(std::move(inflated.file), member.output_path, member.info.uncompressed_size);
    } else {
      written = WriteMemberFile(
          [&inflated](const ArchiveReader::MemberData::PieceSink& sink) {
            return inflated.bytes && DeliverWhole(*inflated.bytes, sink);
          },
          member.info, member.times, member.output_path, group_, buffers_->writing);
    }
    ahead_.Release();
    return Written(written);
  }

  // Whether a member's file can be written beside its name by its helper: its folder is there
  // already (no folder is made for a member ahead, which one failing before it would leave),
  // and no member before it that is still to take its name, nor a folder member still to be
  // made, has its name or a folder's above it (the name must stand as the members before it
  // leave it when the file is made).
  bool CanWriteAhead(std::string_view path) {
    if (folders_pending_ > 0 || EndsWithSeparator(path)) return false;
    if (group_.Blocks(path) || ahead_names_.Blocks(path)) return false;
    const std::optional<std::string_view> parent = ParentFolder(path);
    if (!parent || parent->empty()) return false;
    std::string& made = buffers_->writing.parent_made;
    if (*parent == made) return true;
    // A folder that is there already is made as for any member (its name flushed into its
    // parent, where another copy may have just made it); one that isn't waits for its turn.
    std::string folder(*parent);
    if (!platform::PathExists(folder.c_str()) || !CreateParentFolders(path)) return false;
    made = std::move(folder);
    return true;
  }

  // The progress event for a member written.
  Outcome Written(bool whole) {
    if (!whole) return Outcome::kFailed;
    return Report(handler_, written_++, count_) ? Outcome::kGoOn : Outcome::kStopped;
  }

  ArchiveReader& reader_;
  const std::string& root_;
  const ExtractProgressHandler& handler_;
  const std::uint64_t count_;
  std::uint64_t written_ = 0;
  const std::unique_ptr<Buffers> buffers_ = std::make_unique_for_overwrite<Buffers>();
  std::deque<Pending> pending_;
  HeldNames ahead_names_;            // the files pending, written ahead or not
  std::size_t folders_pending_ = 0;  // folder members pending
  // Files written and not yet placed. Whatever ends the extraction, those written before it take
  // their places, as each member before a failing one does.
  MemberGroup group_;
  InflateAhead ahead_;  // last, so that its helpers end first
};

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
  return Extraction(reader, *root, handler, count).Run();
}

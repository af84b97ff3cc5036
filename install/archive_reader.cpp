/*
 * Walks a ZIP archive's central directory through minizip and reports what each record says. The
 * constructors wrap a file or a memory range in an ArchiveStream and open one minizip handle over
 * it; First and Next move that handle's current member, which CurrentInfo reads. UnpackedSize and
 * CountMembers make the same walk from the start, so they move the current member too, and a
 * caller in mid-walk has to begin again with First.
 */
#include "install/archive_reader.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "install/archive_stream.h"
#include "install/minizip_handle.h"
#include "install/raw_inflater.h"
#include "install/whole_member.h"
#include "platform/text_codec.h"

// The archive's walk: opening it over a stream, the central directory member by member.
ArchiveReader::ArchiveReader(platform::File& file)
    : ArchiveReader(std::make_unique<ArchiveStream>(file)) {}

ArchiveReader::ArchiveReader(std::span<const unsigned char> bytes)
    : ArchiveReader(std::make_unique<ArchiveStream>(bytes)) {}

// handle_ is made from *stream_, so stream_ has to stay declared before it in the class: members
// are initialised in declaration order.
ArchiveReader::ArchiveReader(std::unique_ptr<ArchiveStream> stream)
    : stream_(std::move(stream)),
      inflater_(std::make_unique<Inflater>()),
      handle_(OpenMinizipOver(*stream_)) {}

ArchiveReader::~ArchiveReader() {
  // The members are destroyed after this body, so the stream that minizip calls while closing
  // still exists.
  if (handle_ != nullptr) unzClose(MinizipHandle(handle_));
}

namespace {

ArchiveReader::Step StepFrom(int status) {
  if (status == UNZ_OK) return ArchiveReader::Step::kMember;
  return status == UNZ_END_OF_LIST_OF_FILE ? ArchiveReader::Step::kEnd
                                           : ArchiveReader::Step::kFault;
}

}  // namespace

ArchiveReader::Step ArchiveReader::First() {
  unz_global_info64 global{};
  if (unzGetGlobalInfo64(MinizipHandle(handle_), &global) != UNZ_OK) return Step::kFault;
  // An empty archive has no central record to go to, so it ends here as kEnd.
  if (global.number_entry == 0) return Step::kEnd;
  return StepFrom(unzGoToFirstFile(MinizipHandle(handle_)));
}

ArchiveReader::Step ArchiveReader::Next() {
  return StepFrom(unzGoToNextFile(MinizipHandle(handle_)));
}

std::optional<std::uint64_t> ArchiveReader::UnpackedSize(const MemberGrowth& growth) {
  std::uint64_t total = 0;
  std::array<char, 1024> name{};
  Step step = First();
  for (; step == Step::kMember; step = Next()) {
    MemberInfo info;
    std::string_view name_read;
    if (!CurrentInfo(info, name, name_read)) return std::nullopt;
    const std::uint64_t size =
        growth ? growth(name_read, info.uncompressed_size) : info.uncompressed_size;
    // Compares with the room left, since adding first could wrap: with total 10 below the maximum,
    // a size of 11 gives nothing and a size of 10 still fits.
    if (size > std::numeric_limits<std::uint64_t>::max() - total) return std::nullopt;
    total += size;
  }
  if (step == Step::kFault) return std::nullopt;
  return total;
}

std::uint64_t ArchiveReader::CountMembers() {
  std::uint64_t count = 0;
  for (Step step = First(); step == Step::kMember; step = Next()) ++count;
  return count;
}

bool ArchiveReader::CurrentInfo(MemberInfo& info, std::span<char> name,
                                std::string_view& name_read) {
  unz_file_info64 record{};
  if (unzGetCurrentFileInfo64(MinizipHandle(handle_), &record, name.data(), name.size(), nullptr, 0,
                              nullptr, 0) != UNZ_OK) {
    return false;
  }
  info.version_made_by = static_cast<std::uint32_t>(record.version);
  info.flags = static_cast<std::uint32_t>(record.flag);
  info.method = static_cast<std::uint32_t>(record.compression_method);
  info.dos_date_time = static_cast<std::uint32_t>(record.dosDate);
  info.external_attributes = static_cast<std::uint32_t>(record.external_fa);
  info.crc = static_cast<std::uint32_t>(record.crc);
  info.compressed_size = record.compressed_size;
  info.uncompressed_size = record.uncompressed_size;
  info.name_length = record.size_filename;
  info.name_is_text = true;
  // minizip reports the full name length even when it copied less: a 1500-byte name and a
  // 1024-byte buffer give a view of 1024 bytes and a name_length of 1500.
  name_read =
      std::string_view(name.data(), std::min<std::size_t>(record.size_filename, name.size()));
  if ((info.flags & kUtf8NameFlag) == 0) return true;

  // A name flagged UTF-8 becomes the program's text: read whole, however long, then converted.
  std::string utf8(record.size_filename, '\0');
  // The first read may have cut the name inside a UTF-8 sequence, so a longer name is read again
  // before conversion.
  if (record.size_filename > name.size() &&
      unzGetCurrentFileInfo64(MinizipHandle(handle_), nullptr, utf8.data(), utf8.size(), nullptr, 0,
                              nullptr, 0) != UNZ_OK) {
    return false;
  }
  if (record.size_filename <= name.size()) utf8.assign(name_read);
  const std::optional<std::string> gbk = platform::Utf8ToGbk(utf8);
  if (!gbk) {
    info.name_is_text = false;
    return true;
  }
  info.name_length = gbk->size();
  const std::size_t kept = std::min(gbk->size(), name.size());
  std::copy_n(gbk->begin(), kept, name.begin());
  name_read = std::string_view(name.data(), kept);
  return true;
}

#include "install/archive_reader.h"

#include <unzip.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

#include "install/crc32.h"

// minizip reads headers a field at a time, in reads of one to four bytes, and member data in
// pieces of 16,384 bytes. The stream below serves the small reads from a buffer of its own and
// hands the large ones straight to the file, so each piece costs one read call. An archive that
// is already in memory is read from there.
class ArchiveStream {
 public:
  explicit ArchiveStream(platform::File& file) : file_(&file) {
    const long long size = file_->Seek(0, platform::File::From::kEnd);
    size_ = size < 0 ? 0 : static_cast<std::uint64_t>(size);
    failed_ = size < 0;
  }
  explicit ArchiveStream(std::span<const unsigned char> bytes)
      : memory_(bytes), size_(bytes.size()) {}

  unsigned long Read(void* out, unsigned long size) {
    auto* bytes = static_cast<unsigned char*>(out);
    unsigned long done = 0;
    while (done < size) {
      if (position_ >= buffer_start_ && position_ < buffer_start_ + buffer_length_) {
        const std::size_t offset = static_cast<std::size_t>(position_ - buffer_start_);
        const std::size_t count = std::min<std::size_t>(size - done, buffer_length_ - offset);
        std::memcpy(bytes + done, buffer_.data() + offset, count);
        done += count;
        position_ += count;
      } else if (size - done >= buffer_.size()) {
        const long long count = ReadFile(bytes + done, size - done);
        if (count <= 0) break;
        done += count;
        position_ += count;
      } else {
        buffer_start_ = position_;
        const long long count = ReadFile(buffer_.data(), buffer_.size());
        buffer_length_ = count < 0 ? 0 : static_cast<std::size_t>(count);
        if (buffer_length_ == 0) break;
      }
    }
    return done;
  }

  // `size` bytes from archive offset `offset`, fewer at the end of the file.
  unsigned long ReadAt(std::uint64_t offset, void* out, unsigned long size) {
    position_ = offset;
    return Read(out, size);
  }

  // All `size` bytes from archive offset `offset` at once: in place when the archive is in
  // memory, otherwise read into `room` in one call. Nothing when the archive ends before.
  std::optional<std::span<const unsigned char>> Whole(std::uint64_t offset, std::size_t size,
                                                      WholeInflater& room) {
    if (offset > size_ || size > size_ - offset) return std::nullopt;
    if (file_ == nullptr) return memory_.subspan(static_cast<std::size_t>(offset), size);
    const auto into = room.CompressedRoom(size);
    if (!into || ReadAt(offset, into->data(), static_cast<unsigned long>(size)) != size) {
      return std::nullopt;
    }
    return *into;
  }

  long Seek(std::uint64_t offset, int origin) {
    switch (origin) {
      case ZLIB_FILEFUNC_SEEK_SET:
        position_ = offset;
        return 0;
      case ZLIB_FILEFUNC_SEEK_CUR:
        position_ += offset;  // a step back arrives as a wrapped-around unsigned value
        return 0;
      case ZLIB_FILEFUNC_SEEK_END:
        position_ = size_ + offset;
        return 0;
      default:
        return -1;
    }
  }

  std::uint64_t Tell() const { return position_; }
  bool Failed() const { return failed_; }

 private:
  // Reads at position_ (which the buffer logic does not move), seeking only when the file's own
  // position is elsewhere.
  long long ReadFile(unsigned char* into, std::size_t size) {
    if (position_ >= size_) return 0;
    if (file_ == nullptr) {
      const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(size, size_ - position_));
      std::memcpy(into, memory_.data() + position_, count);
      return static_cast<long long>(count);
    }
    if (file_position_ != position_) {
      if (position_ > static_cast<std::uint64_t>(std::numeric_limits<long long>::max()) ||
          file_->Seek(static_cast<long long>(position_), platform::File::From::kBegin) < 0) {
        failed_ = true;
        return -1;
      }
      file_position_ = position_;
    }
    const long long count = file_->Read(into, size);
    if (count < 0) {
      failed_ = true;
      file_position_ = kUnknown;
      return -1;
    }
    file_position_ += static_cast<std::uint64_t>(count);
    return count;
  }

  static constexpr std::uint64_t kUnknown = std::numeric_limits<std::uint64_t>::max();
  platform::File* file_ = nullptr;
  std::span<const unsigned char> memory_;  // when there is no file
  std::uint64_t size_ = 0;
  std::uint64_t position_ = 0;
  std::uint64_t file_position_ = kUnknown;
  std::array<unsigned char, 4096> buffer_;
  std::uint64_t buffer_start_ = 0;
  std::size_t buffer_length_ = 0;
  bool failed_ = false;
};

// Raw inflate (no zlib header, as in ZIP) through zlib's call-back interface, which inflates
// straight into the window below instead of copying every piece into a window of its own. Kept
// for all members of an archive, with the buffer for the compressed piece being inflated.
class Inflater {
 public:
  Inflater() { ready_ = inflateBackInit(&stream_, MAX_WBITS, window_.data()) == Z_OK; }
  ~Inflater() {
    if (ready_) inflateBackEnd(&stream_);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  bool IsReady() const { return ready_; }
  z_stream& Stream() { return stream_; }
  std::span<unsigned char> Input() { return input_; }

 private:
  z_stream stream_{};
  bool ready_ = false;
  std::array<unsigned char, 1u << MAX_WBITS> window_;  // left unset: written before it is read
  std::array<unsigned char, kMaxPieceSize> input_;
};

namespace {

ArchiveStream& StreamOf(voidpf stream) {
  return *static_cast<ArchiveStream*>(stream);
}

// The file is already open: minizip's "open" hands back the stream, and its "close" leaves the
// file to its owner.
voidpf OpenStream(voidpf opaque, const void*, int) {
  return opaque;
}
uLong ReadStream(voidpf, voidpf stream, void* buffer, uLong size) {
  return StreamOf(stream).Read(buffer, size);
}
uLong WriteStream(voidpf, voidpf, const void*, uLong) {
  return 0;
}
ZPOS64_T TellStream(voidpf, voidpf stream) {
  return StreamOf(stream).Tell();
}
long SeekStream(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  return StreamOf(stream).Seek(offset, origin);
}
int CloseStream(voidpf, voidpf) {
  return 0;
}
int StreamError(voidpf, voidpf stream) {
  return StreamOf(stream).Failed() ? 1 : 0;
}

unzFile Handle(void* handle) {
  return static_cast<unzFile>(handle);
}

}  // namespace

ArchiveReader::ArchiveReader(platform::File& file, std::uint64_t whole_member_bound)
    : ArchiveReader(std::make_unique<ArchiveStream>(file), whole_member_bound) {}

ArchiveReader::ArchiveReader(std::span<const unsigned char> bytes, std::uint64_t whole_member_bound)
    : ArchiveReader(std::make_unique<ArchiveStream>(bytes), whole_member_bound) {}

ArchiveReader::ArchiveReader(std::unique_ptr<ArchiveStream> stream,
                             std::uint64_t whole_member_bound)
    : stream_(std::move(stream)),
      inflater_(std::make_unique<Inflater>()),
      whole_member_bound_(whole_member_bound) {
  if (stream_->Failed()) return;
  zlib_filefunc64_def functions{};
  functions.zopen64_file = OpenStream;
  functions.zread_file = ReadStream;
  functions.zwrite_file = WriteStream;
  functions.ztell64_file = TellStream;
  functions.zseek64_file = SeekStream;
  functions.zclose_file = CloseStream;
  functions.zerror_file = StreamError;
  functions.opaque = stream_.get();
  handle_ = unzOpen2_64("", &functions);
}

ArchiveReader::~ArchiveReader() {
  if (handle_ != nullptr) unzClose(Handle(handle_));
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
  if (unzGetGlobalInfo64(Handle(handle_), &global) != UNZ_OK) return Step::kFault;
  if (global.number_entry == 0) return Step::kEnd;
  return StepFrom(unzGoToFirstFile(Handle(handle_)));
}

ArchiveReader::Step ArchiveReader::Next() {
  return StepFrom(unzGoToNextFile(Handle(handle_)));
}

std::optional<std::uint64_t> ArchiveReader::UnpackedSize(const MemberGrowth& growth) {
  std::uint64_t total = 0;
  std::array<char, 1024> name{};
  Step step = First();
  for (; step == Step::kMember; step = Next()) {
    unz_file_info64 record{};
    if (unzGetCurrentFileInfo64(Handle(handle_), &record, name.data(), name.size(), nullptr, 0,
                                nullptr, 0) != UNZ_OK) {
      return std::nullopt;
    }
    const std::string_view name_read(name.data(),
                                     std::min<std::size_t>(record.size_filename, name.size()));
    const std::uint64_t size =
        growth ? growth(name_read, record.uncompressed_size) : record.uncompressed_size;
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
  if (unzGetCurrentFileInfo64(Handle(handle_), &record, name.data(), name.size(), nullptr, 0,
                              nullptr, 0) != UNZ_OK) {
    return false;
  }
  info.flags = static_cast<std::uint32_t>(record.flag);
  info.method = static_cast<std::uint32_t>(record.compression_method);
  info.dos_date_time = static_cast<std::uint32_t>(record.dosDate);
  info.external_attributes = static_cast<std::uint32_t>(record.external_fa);
  info.crc = static_cast<std::uint32_t>(record.crc);
  info.compressed_size = record.compressed_size;
  info.uncompressed_size = record.uncompressed_size;
  info.name_length = record.size_filename;
  name_read =
      std::string_view(name.data(), std::min<std::size_t>(record.size_filename, name.size()));
  return true;
}

// minizip opens the member in raw mode: it checks the local header against the central record
// and finds where the data starts; the data is read and inflated here.
ArchiveReader::MemberData::MemberData(ArchiveReader& reader, const MemberInfo& info)
    : reader_(reader), info_(info) {
  minizip_open_ = unzOpenCurrentFile2(Handle(reader_.handle_), nullptr, nullptr, 1) == UNZ_OK;
  if (!minizip_open_ || !reader_.inflater_->IsReady()) return;
  open_ = true;
  next_compressed_ = unzGetCurrentFileZStreamPos64(Handle(reader_.handle_));
  compressed_left_ = info_.compressed_size;
  uncompressed_left_ = info_.uncompressed_size;
}

ArchiveReader::MemberData::~MemberData() {
  if (minizip_open_) unzCloseCurrentFile(Handle(reader_.handle_));
}

int ArchiveReader::MemberData::LocalExtraField(std::span<unsigned char> buffer) {
  const int count = unzGetLocalExtrafield(Handle(reader_.handle_), buffer.data(),
                                          static_cast<unsigned>(buffer.size()));
  return count < 0 ? -1 : count;
}

// The next compressed piece: the count, 0 when the member's data is used up, -1 when the
// archive ends inside it or can't be read.
long long ArchiveReader::MemberData::ReadCompressed(unsigned char* into, std::size_t size) {
  const auto wanted =
      static_cast<std::size_t>(std::min<std::uint64_t>({size, kMaxPieceSize, compressed_left_}));
  if (wanted == 0) return 0;
  const unsigned long count = reader_.stream_->ReadAt(next_compressed_, into, wanted);
  if (count < wanted) return -1;  // the stream reads to the end of the file or fails
  next_compressed_ += count;
  compressed_left_ -= count;
  return static_cast<long long>(count);
}

bool ArchiveReader::MemberData::Deliver(std::span<const unsigned char> bytes,
                                        const PieceSink& sink) {
  if (bytes.size() > uncompressed_left_) return false;
  while (!bytes.empty()) {
    const std::span<const unsigned char> piece = bytes.first(std::min(bytes.size(), kMaxPieceSize));
    crc_ = Crc32(crc_, piece);
    uncompressed_left_ -= piece.size();
    if (!sink(piece)) return false;
    bytes = bytes.subspan(piece.size());
  }
  return true;
}

// The member inflated in one go, when it is deflated, within the bound and exactly what its
// central record states; nothing otherwise.
std::optional<std::span<const unsigned char>> ArchiveReader::MemberData::InflateWhole() {
  const std::uint64_t bound = reader_.whole_member_bound_;
  if (info_.method != kMethodDeflated || info_.compressed_size > bound ||
      info_.uncompressed_size > bound) {
    return std::nullopt;
  }
  if (!reader_.whole_inflater_) reader_.whole_inflater_ = std::make_unique<WholeInflater>();
  WholeInflater& whole = *reader_.whole_inflater_;
  const auto compressed = reader_.stream_->Whole(
      next_compressed_, static_cast<std::size_t>(info_.compressed_size), whole);
  const auto inflated =
      compressed
          ? whole.Inflate(*compressed, static_cast<std::size_t>(info_.uncompressed_size), info_.crc)
          : std::nullopt;
  ++(inflated ? reader_.counts_.inflated_whole : reader_.counts_.streamed_after_a_try);
  return inflated;
}

bool ArchiveReader::MemberData::CopyTo(const PieceSink& sink) {
  if (!open_) return false;
  if (const auto inflated = InflateWhole()) {
    compressed_left_ = 0;
    uncompressed_left_ = 0;
    crc_ = info_.crc;  // checked over the whole member already
    for (std::span<const unsigned char> rest = *inflated; !rest.empty();) {
      const std::size_t piece = std::min(rest.size(), kMaxWholePieceSize);
      if (!sink(rest.first(piece))) return false;
      rest = rest.subspan(piece);
    }
    return true;
  }
  return Stream(sink);
}

bool ArchiveReader::MemberData::Stream(const PieceSink& sink) {
  Inflater& inflater = *reader_.inflater_;
  if (info_.method == kMethodStored) {
    while (compressed_left_ > 0) {
      const long long count = ReadCompressed(inflater.Input().data(), inflater.Input().size());
      if (count < 0) return false;
      if (!Deliver(inflater.Input().first(static_cast<std::size_t>(count)), sink)) return false;
    }
    return true;
  }

  struct Context {
    MemberData& member;
    const PieceSink& sink;
    Inflater& inflater;
    bool read_failed = false;
  } context{*this, sink, inflater};
  const auto in = [](void* opaque, z_const unsigned char** piece) -> unsigned {
    auto& c = *static_cast<Context*>(opaque);
    const long long count = c.member.ReadCompressed(c.inflater.Input().data(), kMaxPieceSize);
    c.read_failed = count < 0;
    *piece = c.inflater.Input().data();
    return count < 0 ? 0u : static_cast<unsigned>(count);
  };
  const auto out = [](void* opaque, unsigned char* bytes, unsigned size) -> int {
    auto& c = *static_cast<Context*>(opaque);
    return c.member.Deliver({bytes, size}, c.sink) ? 0 : 1;
  };
  z_stream& stream = inflater.Stream();
  stream.next_in = Z_NULL;  // everything comes through `in`
  stream.avail_in = 0;
  const int status = inflateBack(&stream, in, &context, out, &context);
  return status == Z_STREAM_END && !context.read_failed;
}

bool ArchiveReader::MemberData::IsComplete() const noexcept {
  return open_ && uncompressed_left_ == 0 && crc_ == info_.crc;
}

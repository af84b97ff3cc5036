#include <zlib.h>

#include <algorithm>

#include "install/archive_reader.h"
#include "install/archive_stream.h"
#include "install/crc32.h"
#include "install/minizip_handle.h"
#include "install/raw_inflater.h"
#include "install/whole_member.h"

// A member's data, read whole and inflated by libdeflate within the whole-member bound, streamed
// through zlib above it. minizip opens the member in raw mode: it checks the local header against
// the central record and finds where the data starts; the data is read and inflated here.
ArchiveReader::MemberData::MemberData(ArchiveReader& reader, const MemberInfo& info)
    : reader_(reader), info_(info) {
  minizip_open_ =
      unzOpenCurrentFile2(MinizipHandle(reader_.handle_), nullptr, nullptr, 1) == UNZ_OK;
  if (!minizip_open_ || !reader_.inflater_->IsReady()) return;
  open_ = true;
  next_compressed_ = unzGetCurrentFileZStreamPos64(MinizipHandle(reader_.handle_));
  compressed_left_ = info_.compressed_size;
  uncompressed_left_ = info_.uncompressed_size;
}

ArchiveReader::MemberData::~MemberData() {
  if (minizip_open_) unzCloseCurrentFile(MinizipHandle(reader_.handle_));
}

int ArchiveReader::MemberData::LocalExtraField(std::span<unsigned char> buffer) {
  const int count = unzGetLocalExtrafield(MinizipHandle(reader_.handle_), buffer.data(),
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
    if (!sink(piece)) return false;  // a piece refused was never handed on
    crc_ = Crc32(crc_, piece);
    uncompressed_left_ -= piece.size();
    bytes = bytes.subspan(piece.size());
  }
  return true;
}

bool ArchiveReader::MemberData::ReadWhole(std::vector<unsigned char>& into) {
  if (!open_ || !IsWholeMember(info_)) return false;
  into.resize(static_cast<std::size_t>(info_.compressed_size));
  if (into.empty()) return true;
  return reader_.stream_->ReadAt(next_compressed_, into.data(),
                                 static_cast<unsigned long>(into.size())) == into.size();
}

// The whole member, checked, then handed on: nothing reaches the sink unless all of it is intact.
bool ArchiveReader::MemberData::CopyWhole(const PieceSink& sink) {
  if (!reader_.whole_) reader_.whole_ = std::make_unique<WholeRoom>();
  WholeRoom& room = *reader_.whole_;
  if (!ReadWhole(room.compressed)) return false;
  std::optional<std::span<const unsigned char>> bytes =
      room.inflater.Inflate(info_, room.compressed, room.inflated);
  if (!bytes || !DeliverWhole(*bytes, sink)) return false;
  compressed_left_ = 0;
  uncompressed_left_ = 0;
  crc_ = info_.crc;
  return true;
}

bool ArchiveReader::MemberData::CopyTo(const PieceSink& sink) {
  if (!open_) return false;
  if (IsWholeMember(info_)) return CopyWhole(sink);
  Inflater& inflater = *reader_.inflater_;
  if (info_.method == kMethodStored) {
    while (compressed_left_ > 0) {
      const long long count = ReadCompressed(inflater.Input().data(), inflater.Input().size());
      if (count < 0) return false;
      if (!Deliver(inflater.Input().first(static_cast<std::size_t>(count)), sink)) return false;
    }
    return true;
  }

  if (!inflater.Restart()) return false;
  z_stream& stream = inflater.Stream();
  stream.avail_in = 0;
  for (;;) {
    if (stream.avail_in == 0) {
      const long long count = ReadCompressed(inflater.Input().data(), inflater.Input().size());
      if (count < 0) return false;
      stream.next_in = inflater.Input().data();
      stream.avail_in = static_cast<uInt>(count);
    }
    stream.next_out = inflater.Output().data();
    stream.avail_out = static_cast<uInt>(inflater.Output().size());
    const int status = inflate(&stream, Z_NO_FLUSH);
    const std::size_t made = inflater.Output().size() - stream.avail_out;
    if (made > 0 && !Deliver(inflater.Output().first(made), sink)) return false;
    if (status == Z_STREAM_END) return true;  // what follows the stream's end is not read
    if (status != Z_OK) return false;         // damaged, or the data ended before the stream did
  }
}

bool ArchiveReader::MemberData::IsComplete() const noexcept {
  return open_ && uncompressed_left_ == 0 && crc_ == info_.crc;
}

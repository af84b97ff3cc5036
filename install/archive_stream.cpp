/*
 * Gives minizip a seekable, read-only stream over an open file or a memory range. OpenMinizipOver
 * fills minizip's function table with the small callbacks below, which pass reads and seeks to the
 * ArchiveStream. Seek only changes position_; Read serves bytes from two buffers or, for large
 * requests, directly, and both ways go through ReadFile, which moves the file itself when needed.
 * A failure there sets failed_, which stays set and reaches minizip through StreamError.
 */
#include "install/archive_stream.h"

#include <unzip.h>

#include <algorithm>
#include <cstring>

// SeekStream passes minizip's origin on unconverted, so a difference in these values has to stop
// the build.
static_assert(ArchiveStream::kSeekSet == ZLIB_FILEFUNC_SEEK_SET &&
              ArchiveStream::kSeekCurrent == ZLIB_FILEFUNC_SEEK_CUR &&
              ArchiveStream::kSeekEnd == ZLIB_FILEFUNC_SEEK_END);

namespace {

ArchiveStream& StreamOf(voidpf stream) {
  return *static_cast<ArchiveStream*>(stream);
}

// The file is already open: minizip's "open" hands back the stream, and its "close" leaves the
// file to its owner.
voidpf OpenStream(voidpf opaque, const void*, int) {
  // The opaque pointer is the ArchiveStream itself, so the later callbacks get it as their
  // `stream`.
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

}  // namespace

ArchiveStream::ArchiveStream(platform::File& file) : file_(&file) {
  // Leaves the file at its end while file_position_ stays kUnknown, so the first read seeks to
  // where it needs.
  const long long size = file_->Seek(0, platform::File::From::kEnd);
  size_ = size < 0 ? 0 : static_cast<std::uint64_t>(size);
  failed_ = size < 0;
}

ArchiveStream::ArchiveStream(std::span<const unsigned char> bytes)
    : memory_(bytes), size_(bytes.size()) {}

unsigned long ArchiveStream::ReadAt(std::uint64_t offset, void* out, unsigned long size) {
  position_ = offset;
  return Read(out, size);
}

unsigned long ArchiveStream::Read(void* out, unsigned long size) {
  auto* bytes = static_cast<unsigned char*>(out);
  unsigned long done = 0;
  // With bytes 0 to 149 buffered, a read of 80 at position 100 copies 50, then refills the older
  // buffer from 150 on for the other 30.
  while (done < size) {
    Buffer* holding = nullptr;
    for (Buffer& buffer : buffers_) {
      if (buffer.Holds(position_)) holding = &buffer;
    }
    if (holding != nullptr) {
      holding->last_used = ++reads_;
      const std::size_t offset = static_cast<std::size_t>(position_ - holding->start);
      const std::size_t count = std::min<std::size_t>(size - done, holding->length - offset);
      std::memcpy(bytes + done, holding->bytes.data() + offset, count);
      done += count;
      position_ += count;
    } else if (size - done >= buffers_[0].bytes.size()) {
      const long long count = ReadFile(bytes + done, size - done);
      if (count <= 0) break;
      done += count;
      position_ += count;
    } else {
      Buffer& oldest = buffers_[0].last_used <= buffers_[1].last_used ? buffers_[0] : buffers_[1];
      oldest.start = position_;
      const long long count = ReadFile(oldest.bytes.data(), oldest.bytes.size());
      // A failed or empty refill gives length 0, so Holds is false and the buffer's stale bytes
      // are not served.
      oldest.length = count < 0 ? 0 : static_cast<std::size_t>(count);
      oldest.last_used = ++reads_;
      if (oldest.length == 0) break;
    }
  }
  return done;
}

long ArchiveStream::Seek(std::uint64_t offset, int origin) {
  switch (origin) {
    case kSeekSet:
      position_ = offset;
      return 0;
    case kSeekCurrent:
      // Position 100 plus an offset of 2^64 - 4 gives 96.
      position_ += offset;  // a step back arrives as a wrapped-around unsigned value
      return 0;
    case kSeekEnd:
      position_ = size_ + offset;
      return 0;
    default:
      return -1;
  }
}

// Reads at position_ (which the buffers' logic does not move), seeking only when the file's own
// position is elsewhere.
long long ArchiveStream::ReadFile(unsigned char* into, std::size_t size) {
  // Seek accepts positions past the end; stopping here also keeps size_ - position_ from wrapping
  // below.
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
    // Where a failed read left the file is not known, so the next one has to seek.
    file_position_ = kUnknown;
    return -1;
  }
  file_position_ += static_cast<std::uint64_t>(count);
  return count;
}

void* OpenMinizipOver(ArchiveStream& stream) {
  if (stream.Failed()) return nullptr;
  zlib_filefunc64_def functions{};
  functions.zopen64_file = OpenStream;
  functions.zread_file = ReadStream;
  functions.zwrite_file = WriteStream;
  functions.ztell64_file = TellStream;
  functions.zseek64_file = SeekStream;
  functions.zclose_file = CloseStream;
  functions.zerror_file = StreamError;
  functions.opaque = &stream;
  // OpenStream ignores the path. minizip copies the function table, so the local one may go, but
  // it keeps the pointer to the stream.
  return unzOpen2_64("", &functions);
}

/*
 * Writes a ZIP archive front to back through a ByteSink: each member's local header with zeros for
 * its CRC and sizes, then its data, stored or raw-deflated in pieces, then the real values,
 * patched into the header or appended as a descriptor. ZipWriter keeps every header with its
 * measured offsets, and Finish builds the central directory from them, so it comes after the last
 * member. A FileSink is closed after that, since its destructor ignores a failed close. Failures
 * are thrown as std::runtime_error and leave the sink partly written.
 */
#include "tools/zip_writer/zip_writer.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <utility>

namespace zip_writer {
namespace {

// Written lowest byte first, so this one stands in the archive as 50 4b 03 04, "PK" and two
// numbers.
constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kDescriptorSignature = 0x08074b50;
constexpr std::size_t kPiece = 64 * 1024;

// Little-endian header fields.
class Fields {
 public:
  Fields& U16(std::uint32_t value) { return Put(value, 2); }
  Fields& U32(std::uint64_t value) { return Put(value, 4); }
  Fields& Bytes(std::string_view bytes) {
    // One byte at a time: GCC 12 at -O3 takes a range insert after push_back for an overflow.
    for (const char byte : bytes) bytes_.push_back(static_cast<unsigned char>(byte));
    return *this;
  }
  std::span<const unsigned char> View() const { return bytes_; }

 private:
  // U16(0x0102) appends 02, then 01. Bits beyond `size` bytes are dropped silently, which is why
  // lengths go through CheckFits16 first.
  Fields& Put(std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i) bytes_.push_back(static_cast<unsigned char>(value >> (8 * i)));
    return *this;
  }
  std::vector<unsigned char> bytes_;
};

void CheckFits16(std::size_t size, const char* what) {
  if (size > 0xFFFF) throw std::runtime_error(std::string(what) + " longer than 65535 bytes");
}

// Raw deflate of a member's data, handed on piece by piece.
class Deflater {
 public:
  explicit Deflater(int level) {
    // Negative window bits make zlib leave out its own header and trailer, as ZIP's method 8
    // requires.
    if (deflateInit2(&stream_, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
      throw std::runtime_error("deflateInit2 failed");
    }
  }
  ~Deflater() { deflateEnd(&stream_); }
  // zlib's internal state points back to its z_stream, and a copy would also end the same stream
  // twice.
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  // Compresses `input` (finishing the stream when `last`) and passes the output to `sink`.
  std::uint64_t Push(std::span<const unsigned char> input, bool last, ByteSink& sink) {
    std::uint64_t produced = 0;
    stream_.next_in = const_cast<unsigned char*>(input.data());
    stream_.avail_in = static_cast<uInt>(input.size());
    int status = Z_OK;
    // A full output buffer may mean more is waiting, so the loop calls again; with `last` it runs
    // until the stream's end is out. Z_BUF_ERROR is harmless here: it only says the extra call had
    // nothing to do.
    do {
      stream_.next_out = out_.data();
      stream_.avail_out = static_cast<uInt>(out_.size());
      status = deflate(&stream_, last ? Z_FINISH : Z_NO_FLUSH);
      if (status == Z_STREAM_ERROR) throw std::runtime_error("deflate failed");
      const std::size_t have = out_.size() - stream_.avail_out;
      sink.Write({out_.data(), have});
      produced += have;
    } while (stream_.avail_out == 0 || (last && status != Z_STREAM_END));
    return produced;
  }

 private:
  z_stream stream_{};
  std::array<unsigned char, kPiece> out_{};
};

}  // namespace

void MemorySink::Write(std::span<const unsigned char> bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

// The range must lie within bytes already written: nothing is checked and the vector doesn't grow.
void MemorySink::Overwrite(std::uint64_t offset, std::span<const unsigned char> bytes) {
  std::memcpy(bytes_.data() + offset, bytes.data(), bytes.size());
}

FileSink::FileSink(const std::string& path) : file_(std::fopen(path.c_str(), "wb")) {
  if (file_ == nullptr) throw std::runtime_error("can't create " + path);
}

FileSink::~FileSink() {
  if (file_ != nullptr) std::fclose(file_);
}

void FileSink::Write(std::span<const unsigned char> bytes) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    throw std::runtime_error("write failed");
  }
  position_ += bytes.size();
}

void FileSink::Overwrite(std::uint64_t offset, std::span<const unsigned char> bytes) {
  // The second seek returns to the end, so the next Write appends; position_ itself stays
  // unchanged.
  if (Seek(offset) != 0 || std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size() ||
      Seek(position_) != 0) {
    throw std::runtime_error("overwrite failed");
  }
}

// A 64-bit offset on every system: off_t, which fseeko takes, has 32 bits on Windows.
int FileSink::Seek(std::uint64_t offset) {
#ifdef _WIN32
  return _fseeki64(file_, static_cast<long long>(offset), SEEK_SET);
#else
  static_assert(sizeof(off_t) == 8);
  return fseeko(file_, static_cast<off_t>(offset), SEEK_SET);
#endif
}

void FileSink::Close() {
  // The pointer is cleared before closing, so neither a second Close nor the destructor closes the
  // file again, even after a throw.
  std::FILE* file = std::exchange(file_, nullptr);
  if (file != nullptr && std::fclose(file) != 0) throw std::runtime_error("close failed");
}

// 2020-01-01 gives 40 << 9 | 1 << 5 | 1 = 0x5021. The year has seven bits, so 1980 to 2107 fit;
// nothing is checked.
std::uint16_t DosDate(int year, int month, int day) {
  return static_cast<std::uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}

// An odd second is rounded down: 59 is stored as 29 and reads back as 58.
std::uint16_t DosTime(int hour, int minute, int second) {
  return static_cast<std::uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}

std::string ExtraBlock(std::uint16_t tag, std::string_view data) {
  CheckFits16(data.size(), "extra block");
  Fields fields;
  fields.U16(tag).U16(static_cast<std::uint32_t>(data.size())).Bytes(data);
  const auto view = fields.View();
  return std::string(view.begin(), view.end());
}

std::string ExtendedTimestampBlock(std::uint8_t flags, std::span<const std::uint32_t> times) {
  Fields data;
  data.Bytes(std::string(1, static_cast<char>(flags)));
  for (std::uint32_t time : times) data.U32(time);
  const auto view = data.View();
  // 0x5455 lowest byte first is "UT". With one time the data is 5 bytes and the whole block 9.
  return ExtraBlock(0x5455,
                    std::string_view(reinterpret_cast<const char*>(view.data()), view.size()));
}

const WrittenMember& ZipWriter::Add(const MemberHeader& header,
                                    std::span<const unsigned char> data) {
  std::size_t at = 0;
  // The lambda holds `at` and `data` by reference, which works because AddStreamed makes all its
  // calls before returning. Once the data is used up, count is 0 and ends the member.
  return AddStreamed(header, [&](std::span<unsigned char> buffer) {
    const std::size_t count = std::min(buffer.size(), data.size() - at);
    if (count > 0) std::memcpy(buffer.data(), data.data() + at, count);
    at += count;
    return count;
  });
}

const WrittenMember& ZipWriter::Add(const MemberHeader& header, std::string_view data) {
  return Add(header, std::span(reinterpret_cast<const unsigned char*>(data.data()), data.size()));
}

const WrittenMember& ZipWriter::AddStreamed(const MemberHeader& header, const DataSource& next) {
  CheckFits16(header.name.size(), "name");
  CheckFits16(header.local_extra.size(), "local extra field");
  WrittenMember member;
  member.local_header_offset = sink_.Position();
  Fields local;
  local.U32(kLocalSignature).U16(header.version_needed).U16(header.flags).U16(header.method);
  // The three zeros are the CRC and both sizes, unknown until the data has passed. They begin at
  // byte 4 + 5 * 2 = 14, which is kLocalCrc.
  local.U16(header.dos_time).U16(header.dos_date).U32(0).U32(0).U32(0);
  local.U16(static_cast<std::uint32_t>(header.name.size()));
  local.U16(static_cast<std::uint32_t>(header.local_extra.size()));
  local.Bytes(header.name).Bytes(header.local_extra);
  sink_.Write(local.View());
  member.data_offset = sink_.Position();

  auto piece = std::make_unique<unsigned char[]>(kPiece);
  std::unique_ptr<Deflater> deflater;
  // Any other method number is recorded as given, but the data goes out unchanged.
  if (header.method == 8) deflater = std::make_unique<Deflater>(header.level);
  uLong crc = crc32(0, nullptr, 0);
  for (;;) {
    const std::size_t count = next({piece.get(), kPiece});
    crc = crc32(crc, piece.get(), static_cast<uInt>(count));
    member.uncompressed_size += count;
    const std::span<const unsigned char> input(piece.get(), count);
    // The final empty piece has to reach Push too, since it finishes the deflate stream; hence the
    // loop breaks only afterwards. An empty member thus still gets a valid stream.
    if (deflater) {
      member.compressed_size += deflater->Push(input, count == 0, sink_);
    } else {
      sink_.Write(input);
      member.compressed_size += count;
    }
    if (count == 0) break;
  }
  member.crc = static_cast<std::uint32_t>(crc);
  // The totals are known only now, so a member that is too large throws after its data has reached
  // the sink.
  if (member.compressed_size > 0xFFFFFFFFu || member.uncompressed_size > 0xFFFFFFFFu) {
    throw std::runtime_error("member too large for a ZIP without ZIP64");
  }

  Fields sizes;
  sizes.U32(member.crc).U32(member.compressed_size).U32(member.uncompressed_size);
  // With bit 3 set the local header keeps its zeros, and the same 12 bytes follow the data behind
  // a signature.
  if (header.flags & 8) {
    Fields descriptor;
    descriptor.U32(kDescriptorSignature)
        .Bytes(std::string_view(reinterpret_cast<const char*>(sizes.View().data()),
                                sizes.View().size()));
    sink_.Write(descriptor.View());
  } else {
    sink_.Overwrite(member.local_header_offset + kLocalCrc, sizes.View());
  }
  // Both vectors grow together, so one index fits both in Finish. A member that threw earlier
  // isn't listed.
  headers_.push_back(header);
  written_.push_back(member);
  // The reference points into written_, so adding another member may invalidate it.
  return written_.back();
}

void ZipWriter::Finish() {
  central_offset_ = sink_.Position();
  for (std::size_t i = 0; i < headers_.size(); ++i) {
    const MemberHeader& header = headers_[i];
    WrittenMember& member = written_[i];
    // This length is first checked here, so a central extra field that is too long throws only
    // after all the members' data is written.
    CheckFits16(header.central_extra.size(), "central extra field");
    member.central_record_offset = sink_.Position();
    Fields record;
    record.U32(kCentralSignature).U16(header.version_made_by).U16(header.version_needed);
    record.U16(header.flags).U16(header.method).U16(header.dos_time).U16(header.dos_date);
    record.U32(member.crc).U32(member.compressed_size).U32(member.uncompressed_size);
    record.U16(static_cast<std::uint32_t>(header.name.size()));
    record.U16(static_cast<std::uint32_t>(header.central_extra.size()));
    // The zeros are the comment length, the disk number and the internal attributes.
    record.U16(0).U16(0).U16(0).U32(header.external_attributes).U32(member.local_header_offset);
    record.Bytes(header.name).Bytes(header.central_extra);
    sink_.Write(record.View());
  }
  // Measured before the end record is written, which isn't part of the directory's size.
  const std::uint64_t central_size = sink_.Position() - central_offset_;
  Fields end;
  end.U32(kEndSignature).U16(0).U16(0);
  // The count appears twice, for this disk and for the whole archive, which are the same in a
  // single-disk archive.
  end.U16(static_cast<std::uint32_t>(headers_.size()))
      .U16(static_cast<std::uint32_t>(headers_.size()));
  end.U32(central_size).U32(central_offset_).U16(0);
  sink_.Write(end.View());
}

std::vector<unsigned char> BuildArchive(
    const std::vector<std::pair<MemberHeader, std::string>>& members) {
  MemorySink sink;
  ZipWriter writer(sink);
  for (const auto& [header, data] : members) writer.Add(header, std::string_view(data));
  writer.Finish();
  // Bytes() returns a reference to the sink's vector, so the move hands over its storage instead
  // of copying the archive.
  return std::move(sink.Bytes());
}

}  // namespace zip_writer

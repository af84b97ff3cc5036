#include "install/whole_member.h"

#include <libdeflate.h>

#include <algorithm>

#include "install/crc32.h"

bool IsWholeMember(const MemberInfo& info) noexcept {
  return (info.method == kMethodStored || info.method == kMethodDeflated) &&
         info.compressed_size <= kWholeMemberBound && info.uncompressed_size <= kWholeMemberBound;
}

WholeInflater::WholeInflater() : decompressor_(libdeflate_alloc_decompressor()) {}
WholeInflater::~WholeInflater() = default;

void WholeInflater::Free::operator()(libdeflate_decompressor* decompressor) const noexcept {
  libdeflate_free_decompressor(decompressor);
}

std::optional<std::span<const unsigned char>> WholeInflater::Inflate(
    const MemberInfo& info, std::span<const unsigned char> compressed,
    std::vector<unsigned char>& room) {
  std::span<const unsigned char> bytes = compressed;
  if (info.method == kMethodDeflated) {
    if (!decompressor_) return std::nullopt;
    const auto size = static_cast<std::size_t>(info.uncompressed_size);
    // Never an empty room: an empty member inflates into one byte's room as into none.
    if (room.size() < std::max<std::size_t>(size, 1)) room.resize(std::max<std::size_t>(size, 1));
    // Without a place for the actual size, a stream that inflates to fewer bytes than stated
    // fails as one that inflates to more does.
    if (libdeflate_deflate_decompress(decompressor_.get(), compressed.data(), compressed.size(),
                                      room.data(), size, nullptr) != LIBDEFLATE_SUCCESS) {
      return std::nullopt;
    }
    bytes = std::span<const unsigned char>(room.data(), size);
  }
  if (bytes.size() != info.uncompressed_size || Crc32(0, bytes) != info.crc) return std::nullopt;
  return bytes;
}

bool DeliverWhole(std::span<const unsigned char> bytes,
                  const ArchiveReader::MemberData::PieceSink& sink) {
  while (!bytes.empty()) {
    const std::size_t size = std::min(bytes.size(), kMaxWholePieceSize);
    if (!sink(bytes.first(size))) return false;
    bytes = bytes.subspan(size);
  }
  return true;
}

/*
 * Inflates a deflated member in a single libdeflate call between two reusable buffers. The caller
 * fills the span from CompressedRoom, then passes it to Inflate, whose result lies in the second
 * buffer. An empty result covers failed memory, a bad stream and a wrong checksum alike.
 */
#include "install/whole_inflate.h"

#include <libdeflate.h>

#include "install/crc32.h"

std::uint64_t DefaultWholeMemberBound() noexcept {
  return platform::LargeBlocksInLargePages() ? kWholeMemberBound : 0;
}

WholeInflater::WholeInflater() = default;
WholeInflater::~WholeInflater() = default;

void WholeInflater::FreeDecompressor::operator()(libdeflate_decompressor* decompressor) const {
  libdeflate_free_decompressor(decompressor);
}

unsigned char* WholeInflater::Reserve(platform::LargeBlock& block, std::size_t wanted) {
  if (wanted == 0) wanted = 1;
  // Blocks only grow: after a 3 MB member, a 1 MB one reuses the same memory.
  if (wanted > block.Size()) {
    block = platform::LargeBlock();  // the old block goes before the new one comes
    block = platform::LargeBlock(wanted);
  }
  return block.Data();
}

std::optional<std::span<unsigned char>> WholeInflater::CompressedRoom(std::size_t size) {
  unsigned char* room = Reserve(compressed_, size);
  if (room == nullptr) return std::nullopt;
  return std::span<unsigned char>(room, size);
}

std::optional<std::span<const unsigned char>> WholeInflater::Inflate(
    std::span<const unsigned char> compressed, std::size_t size, std::uint32_t crc) {
  // Made at the first member and kept; if that allocation fails, the next call tries again.
  if (!decompressor_) decompressor_.reset(libdeflate_alloc_decompressor());
  unsigned char* out = Reserve(inflated_, size);
  if (!decompressor_ || out == nullptr) return std::nullopt;
  // With no place for the actual size, a stream that inflates to fewer bytes fails as one that
  // inflates to more does.
  if (libdeflate_deflate_decompress(decompressor_.get(), compressed.data(), compressed.size(), out,
                                    size, nullptr) != LIBDEFLATE_SUCCESS) {
    return std::nullopt;
  }
  const std::span<const unsigned char> inflated(out, size);
  if (Crc32(0, inflated) != crc) return std::nullopt;
  return inflated;
}

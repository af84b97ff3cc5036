/*
 * Builds and reads blocks that carry their byte count in the head, coded byte by byte so that
 * neither alignment nor the machine's byte order matters.
 */
#include "common/byte_block.h"

#include <cstring>

#include "common/text_heap.h"

namespace {

std::int32_t ReadInt32(const unsigned char* at) noexcept {
  std::uint32_t value = 0;
  // The lowest byte is stored first: 2C 01 00 00 gives 0x12C, 300.
  for (int i = 3; i >= 0; --i) value = (value << 8) | at[i];
  return static_cast<std::int32_t>(value);
}

void WriteInt32(unsigned char* at, std::int32_t value) noexcept {
  const auto bits = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(bits >> (8 * i));
}

}  // namespace

std::size_t ByteBlockView::Length() const noexcept {
  if (head_ == nullptr) return 0;
  const std::int32_t length = ReadInt32(head_ + 4);
  // A negative count reads as empty; cast directly, it would become a huge length.
  return length < 0 ? 0 : static_cast<std::size_t>(length);
}

std::span<const unsigned char> ByteBlockView::Bytes() const noexcept {
  if (head_ == nullptr) return {};
  return {head_ + kByteBlockHeadSize, Length()};
}

ByteBlock ByteBlock::Copy(std::span<const unsigned char> bytes) {
  ByteBlock block;
  block.storage_ = AllocateBytes(kByteBlockHeadSize + bytes.size());
  WriteInt32(block.storage_.get(), 1);
  WriteInt32(block.storage_.get() + 4, static_cast<std::int32_t>(bytes.size()));
  // An empty span may hold a null pointer, which memcpy must not get even for zero bytes.
  if (!bytes.empty()) {
    std::memcpy(block.storage_.get() + kByteBlockHeadSize, bytes.data(), bytes.size());
  }
  return block;
}

void ReleaseBlock(ByteBlock& block) noexcept {
  block.storage_.reset();
}

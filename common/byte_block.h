#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

// A byte block in memory: int32 1 (the dimension count), int32 byte count, then the bytes. Only
// the bytes after the 8-byte head ever reach a file.
inline constexpr std::size_t kByteBlockHeadSize = 8;

// Reads a block laid out as above, such as one compiled into read-only data. A null head stands
// for no bytes.
class ByteBlockView {
 public:
  explicit ByteBlockView(const unsigned char* head) noexcept : head_(head) {}
  const unsigned char* Head() const noexcept { return head_; }
  std::size_t Length() const noexcept;
  std::span<const unsigned char> Bytes() const noexcept;

 private:
  const unsigned char* head_;
};

// An owned byte block from the process-wide heap, or null.
class ByteBlock {
 public:
  ByteBlock() = default;
  static ByteBlock Copy(std::span<const unsigned char> bytes);
  // int32 1, int32 0: what an operation receives in place of a null block.
  static ByteBlock Empty() { return Copy({}); }

  bool IsNull() const noexcept { return storage_ == nullptr; }
  ByteBlockView View() const noexcept { return ByteBlockView(storage_.get()); }

 private:
  friend void ReleaseBlock(ByteBlock& block) noexcept;
  std::unique_ptr<unsigned char[]> storage_;
};

// Frees an owned block at once and leaves it null.
void ReleaseBlock(ByteBlock& block) noexcept;

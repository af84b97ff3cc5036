#pragma once

#include <cstddef>

namespace platform {

// A block of memory for a large working buffer, mapped whole and handed back to the system when
// the object goes. Where the system offers large pages without special rights, the block asks
// for them: touching many small pages for the first time can cost more than the work done in
// them. The contents start undefined.
class LargeBlock {
 public:
  LargeBlock() noexcept = default;
  // At least `size` bytes; an empty block when the memory can't be had.
  explicit LargeBlock(std::size_t size) noexcept;
  ~LargeBlock();
  LargeBlock(LargeBlock&& other) noexcept;
  LargeBlock& operator=(LargeBlock&& other) noexcept;
  LargeBlock(const LargeBlock&) = delete;
  LargeBlock& operator=(const LargeBlock&) = delete;

  unsigned char* Data() const noexcept { return data_; }
  std::size_t Size() const noexcept { return size_; }

 private:
  void Release() noexcept;

  unsigned char* data_ = nullptr;
  std::size_t size_ = 0;
  void* mapping_ = nullptr;  // what the system handed out, which may start before data_
  std::size_t mapped_ = 0;
};

// Whether large blocks come in large pages for any user, so that a buffer of megabytes costs
// little to touch for the first time: on Linux (transparent huge pages, asked for by madvise), not
// on Windows, which gives them only to accounts with the right to lock memory.
bool LargeBlocksInLargePages() noexcept;

}  // namespace platform

#include <windows.h>

#include "platform/memory.h"

namespace platform {

// Windows gives large pages only to accounts with the right to lock memory, which an installing
// user doesn't hold; the block is committed memory of ordinary pages.
LargeBlock::LargeBlock(std::size_t size) noexcept {
  if (size == 0) return;
  void* mapping = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (mapping == nullptr) return;
  data_ = static_cast<unsigned char*>(mapping);
  size_ = size;
  mapping_ = mapping;
  mapped_ = size;
}

bool LargeBlocksInLargePages() noexcept {
  return false;
}

void LargeBlock::Release() noexcept {
  if (mapping_ != nullptr) VirtualFree(mapping_, 0, MEM_RELEASE);
  data_ = nullptr;
  size_ = 0;
  mapping_ = nullptr;
  mapped_ = 0;
}

}  // namespace platform

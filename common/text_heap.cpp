/*
 * Allocates uninitialized blocks and ends in a fatal error when memory runs out, so callers need
 * no null check but must fill the bytes before reading them.
 */
#include "common/text_heap.h"

#include <new>
#include <string>

#include "platform/fatal_error.h"

namespace {

// Being [[noreturn]], it lets the catch blocks below end without a return value.
[[noreturn]] void OutOfMemory(std::size_t bytes) {
  platform::FatalError("内存不足：申请的 " + std::to_string(bytes) + " 字节未能分配");
}

}  // namespace

std::unique_ptr<char[]> AllocateText(std::size_t bytes) {
  try {
    return std::make_unique_for_overwrite<char[]>(bytes);
  } catch (const std::bad_alloc&) {
    OutOfMemory(bytes);
  }
}

std::unique_ptr<unsigned char[]> AllocateBytes(std::size_t bytes) {
  try {
    return std::make_unique_for_overwrite<unsigned char[]>(bytes);
  } catch (const std::bad_alloc&) {
    OutOfMemory(bytes);
  }
}

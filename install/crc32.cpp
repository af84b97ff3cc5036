#include "install/crc32.h"

#include <libdeflate.h>

std::uint32_t Crc32(std::uint32_t crc, std::span<const unsigned char> bytes) noexcept {
  return libdeflate_crc32(crc, bytes.data(), bytes.size());
}

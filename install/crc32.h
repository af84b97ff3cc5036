#pragma once

#include <cstdint>
#include <span>

// CRC-32 of the ZIP format (the one zlib's crc32 computes, with the same way of carrying a
// running value: start from 0 and pass each result back in). On processors with carry-less
// multiplication it folds 64 bytes per step, several times faster than zlib's table method; the
// checksum is the floor of extraction time together with inflate.
std::uint32_t Crc32(std::uint32_t crc, std::span<const unsigned char> bytes) noexcept;

#pragma once

#include <cstdint>
#include <span>

// CRC-32 of the ZIP format, with zlib's way of carrying a running value: start from 0 and pass
// each result back in. libdeflate's, which folds by carry-less multiplication where the
// processor has it: several times faster than zlib's table, and with inflate the floor of an
// extraction's time.
std::uint32_t Crc32(std::uint32_t crc, std::span<const unsigned char> bytes) noexcept;

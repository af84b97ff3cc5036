#include "install/crc32.h"

#include <zlib.h>

#include <cstddef>

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define VELOMARK_CRC32_FOLDING 1
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace {

std::uint32_t TableCrc32(std::uint32_t crc, const unsigned char* bytes, std::size_t size) {
  while (size > 0) {  // zlib takes the length as uInt
    const auto piece = static_cast<uInt>(size > 0x40000000 ? 0x40000000 : size);
    crc = static_cast<std::uint32_t>(crc32(crc, bytes, piece));
    bytes += piece;
    size -= piece;
  }
  return crc;
}

#ifdef VELOMARK_CRC32_FOLDING

// Folding by carry-less multiplication (Gopal et al., "Fast CRC Computation for Generic
// Polynomials Using PCLMULQDQ Instruction", Intel 2009), in the bit-reflected domain of the ZIP
// polynomial 0x04C11DB7. Each constant is x^n mod P, bit-reflected and shifted left by one:
// n = 544 and 480 fold a 128-bit lane forward by 512 bits, n = 160 and 96 by 128 bits.
constexpr long long kFold512Low = 0x154442bd4;
constexpr long long kFold512High = 0x1c6e41596;
constexpr long long kFold128Low = 0x1751997d0;
constexpr long long kFold128High = 0x0ccaa009e;

__attribute__((target("pclmul,sse2"))) inline __m128i Fold(__m128i lane, __m128i constants,
                                                           __m128i next) {
  const __m128i low = _mm_clmulepi64_si128(lane, constants, 0x00);
  const __m128i high = _mm_clmulepi64_si128(lane, constants, 0x11);
  return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

__attribute__((target("pclmul,sse2"))) inline __m128i Load(const unsigned char* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// Folds all whole 16-byte blocks (at least 64 bytes) down to 16 bytes whose CRC, taken from a
// zero register, equals that of the folded bytes taken from `crc`. Returns the bytes used.
__attribute__((target("pclmul,sse2"))) std::size_t FoldBlocks(std::uint32_t& crc,
                                                              const unsigned char* bytes,
                                                              std::size_t size) {
  const std::uint32_t state = ~crc;  // zlib's running value is the complemented register
  __m128i lane0 = _mm_xor_si128(Load(bytes), _mm_cvtsi32_si128(static_cast<int>(state)));
  __m128i lane1 = Load(bytes + 16);
  __m128i lane2 = Load(bytes + 32);
  __m128i lane3 = Load(bytes + 48);
  std::size_t at = 64;
  const __m128i fold512 = _mm_set_epi64x(kFold512High, kFold512Low);
  for (; size - at >= 64; at += 64) {
    lane0 = Fold(lane0, fold512, Load(bytes + at));
    lane1 = Fold(lane1, fold512, Load(bytes + at + 16));
    lane2 = Fold(lane2, fold512, Load(bytes + at + 32));
    lane3 = Fold(lane3, fold512, Load(bytes + at + 48));
  }
  const __m128i fold128 = _mm_set_epi64x(kFold128High, kFold128Low);
  __m128i folded = Fold(lane0, fold128, lane1);
  folded = Fold(folded, fold128, lane2);
  folded = Fold(folded, fold128, lane3);
  for (; size - at >= 16; at += 16) folded = Fold(folded, fold128, Load(bytes + at));

  alignas(16) unsigned char rest[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(rest), folded);
  crc = TableCrc32(0xFFFFFFFFu, rest, sizeof rest);  // a zero register, in zlib's terms
  return at;
}

// Asked of the processor directly: the compiler's own feature test brings a table of every
// processor model into the program.
bool HasCarrylessMultiply() {
  static const bool has = [] {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    return __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (ecx & bit_PCLMUL) != 0 &&
           (edx & bit_SSE2) != 0;
  }();
  return has;
}

#endif

}  // namespace

std::uint32_t Crc32(std::uint32_t crc, std::span<const unsigned char> bytes) noexcept {
  const unsigned char* at = bytes.data();
  std::size_t size = bytes.size();
#ifdef VELOMARK_CRC32_FOLDING
  if (size >= 64 && HasCarrylessMultiply()) {
    const std::size_t used = FoldBlocks(crc, at, size);
    at += used;
    size -= used;
  }
#endif
  return size == 0 ? crc : TableCrc32(crc, at, size);
}

// Code page 936's two-byte codes through the C library's iconv (its CP936), for the layer's own
// GB18030 codec (platform/common/gb18030.cpp). UCS-4 is built into glibc's iconv, where UTF-32
// would load one more module into every process that converts a Chinese text.
#include <iconv.h>

#include <array>
#include <cstring>

#include "platform/common/gb18030.h"

namespace platform::code_page_936 {
namespace {

// One iconv conversion descriptor of this thread's, closed when the thread ends: a descriptor
// holds state and must not be shared between threads.
class Converter {
 public:
  Converter(const char* to, const char* from) noexcept : handle_(iconv_open(to, from)) {}
  ~Converter() {
    if (IsOpen()) iconv_close(handle_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // The bytes that `input` converts to whole, or an empty result.
  template <std::size_t N>
  std::size_t Convert(const char* input, std::size_t size, std::array<char, N>& output) {
    if (!IsOpen()) return 0;
    iconv(handle_, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(input);
    char* out = output.data();
    std::size_t in_left = size;
    std::size_t out_left = output.size();
    if (iconv(handle_, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1) ||
        in_left != 0) {
      return 0;
    }
    return output.size() - out_left;
  }

 private:
  bool IsOpen() const noexcept { return handle_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t handle_;
};

}  // namespace

char32_t DecodePair(unsigned char lead, unsigned char trail) {
  thread_local Converter decoder("UCS-4LE", "CP936");
  const char code[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  std::array<char, 8> output{};
  if (decoder.Convert(code, 2, output) != 4) return 0;
  char32_t character = 0;
  for (int i = 3; i >= 0; --i) character = character << 8 | static_cast<unsigned char>(output[i]);
  return character;
}

unsigned EncodePair(char32_t character) {
  thread_local Converter encoder("CP936", "UCS-4LE");
  char input[4];
  for (int i = 0; i < 4; ++i) input[i] = static_cast<char>(character >> (8 * i));
  std::array<char, 8> output{};
  if (encoder.Convert(input, 4, output) != 2) return 0;
  return static_cast<unsigned char>(output[0]) << 8 | static_cast<unsigned char>(output[1]);
}

}  // namespace platform::code_page_936

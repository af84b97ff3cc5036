#include "platform/text_codec.h"

#include <iconv.h>

#include <cerrno>

namespace platform {
namespace {

// One iconv conversion descriptor, closed when it goes.
class Converter {
 public:
  Converter(const char* to, const char* from) noexcept : handle_(iconv_open(to, from)) {}
  ~Converter() {
    if (IsOpen()) iconv_close(handle_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool IsOpen() const noexcept { return handle_ != reinterpret_cast<iconv_t>(-1); }

  std::optional<std::string> Convert(std::string_view input) {
    if (!IsOpen()) return std::nullopt;
    std::string output(input.size() * 2 + 4, '\0');
    char* in = const_cast<char*>(input.data());
    std::size_t in_left = input.size();
    std::size_t used = 0;
    while (in_left > 0) {
      char* out = output.data() + used;
      std::size_t out_left = output.size() - used;
      const std::size_t result = iconv(handle_, &in, &in_left, &out, &out_left);
      used = output.size() - out_left;
      if (result != static_cast<std::size_t>(-1)) break;
      if (errno != E2BIG) return std::nullopt;  // invalid or incomplete input
      output.resize(output.size() * 2);
    }
    output.resize(used);
    return output;
  }

 private:
  iconv_t handle_;
};

}  // namespace

// CP936 is the Windows ANSI code page of Chinese systems: GBK plus the euro sign at 0x80.
std::optional<std::string> GbkToUtf8(std::string_view gbk) {
  if (gbk.empty()) return std::string();
  return Converter("UTF-8", "CP936").Convert(gbk);
}

std::optional<std::string> Utf8ToGbk(std::string_view utf8) {
  if (utf8.empty()) return std::string();
  return Converter("CP936", "UTF-8").Convert(utf8);
}

}  // namespace platform

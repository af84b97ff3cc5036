#include "platform/posix/shell_link_format.h"

#include <array>
#include <limits>
#include <string>
#include <utility>

#include "platform/common/gb18030.h"
#include "platform/text_codec.h"

namespace platform {
namespace {

// LinkFlags.
constexpr std::uint32_t kHasLinkInfo = 0x00000002;
constexpr std::uint32_t kHasName = 0x00000004;
constexpr std::uint32_t kHasWorkingDir = 0x00000010;
constexpr std::uint32_t kHasArguments = 0x00000020;
// The strings are stored in the system's ANSI code page, 936 (GBK) on the Chinese systems this
// program serves, as the ANSI shell-link interface stores them, while every one of them reads the
// same there; the format has no field that names the code page. Otherwise (a folder whose name
// has a character code page 936 lacks) they are stored in UTF-16 with IsUnicode set, as the
// Unicode interface stores them, and the link information carries the target in UTF-16 too.
// No ConsoleFEDataBlock is added either: its CodePage field only sets the code page of a console
// window opened for a console application, and the target is a windowed program.
constexpr std::uint32_t kIsUnicode = 0x00000080;

constexpr std::uint32_t kHeaderSize = 0x4C;
// CLSID_ShellLink {00021401-0000-0000-C000-000000000046} in its on-disk byte order.
constexpr std::array<unsigned char, 16> kLinkClsid{0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                   0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

// LinkInfo without the optional Unicode offsets, and with them.
constexpr std::uint32_t kLinkInfoHeaderSize = 0x1C;
constexpr std::uint32_t kUnicodeLinkInfoHeaderSize = 0x24;
constexpr std::uint32_t kVolumeIdAndLocalBasePath = 0x00000001;
// VolumeID: size, drive type, serial number, label offset, then an empty label.
constexpr std::uint32_t kVolumeIdSize = 0x11;
constexpr std::uint32_t kDriveUnknown = 0;  // the layer knows no Windows volume of the target

class Writer {
 public:
  void U16(std::uint32_t value) { Le(value, 2); }
  void U32(std::uint32_t value) { Le(value, 4); }
  void Zeros(std::size_t count) { bytes_.insert(bytes_.end(), count, 0); }
  void Bytes(std::string_view text) { bytes_.insert(bytes_.end(), text.begin(), text.end()); }
  void AnsiZ(std::string_view text) {  // NUL-terminated
    Bytes(text);
    bytes_.push_back(0);
  }
  void Utf16(std::u32string_view text) {
    for (const char32_t c : text) {
      if (c < 0x10000) {
        U16(c);
      } else {
        U16(0xD800 + ((c - 0x10000) >> 10));
        U16(0xDC00 + ((c - 0x10000) & 0x3FF));
      }
    }
  }
  template <std::size_t N>
  void Bytes(const std::array<unsigned char, N>& bytes) {
    // One by one: GCC 12 at -O3 takes a range insert of a small array for an overflow.
    for (unsigned char byte : bytes) bytes_.push_back(byte);
  }
  std::vector<unsigned char> Take() { return std::move(bytes_); }

 private:
  void Le(std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes_.push_back(static_cast<unsigned char>(value >> (8 * i)));
  }
  std::vector<unsigned char> bytes_;
};

// The number of UTF-16 units of the characters.
std::size_t Utf16Length(std::u32string_view text) {
  std::size_t units = 0;
  for (const char32_t c : text) units += c < 0x10000 ? 1 : 2;
  return units;
}

// The characters of a field, which SerializeShellLink has found to be text.
std::u32string Characters(std::string_view text) {
  return DecodeGb18030(text).value_or(std::u32string());
}

// The ANSI form of a path stored beside its Unicode form: each character that code page 936
// lacks becomes '?', as the shell's conversion makes it.
std::string AnsiForm(std::string_view text) {
  std::string ansi;
  for (const char32_t c : Characters(text)) {
    const std::optional<std::string> bytes = EncodeGb18030(std::u32string(1, c));
    ansi += bytes && IsCodePage936Text(*bytes) ? *bytes : std::string("?");
  }
  return ansi;
}

// A StringData entry: CountCharacters, then the string without a NUL. In the ANSI form the
// count is the string's length in the code page's units, bytes, so a Chinese character counts
// two, as the ANSI interface measures it; in the Unicode form it counts UTF-16 units.
void WriteStringData(Writer& out, std::string_view text, bool unicode) {
  if (unicode) {
    const std::u32string characters = Characters(text);
    out.U16(static_cast<std::uint32_t>(Utf16Length(characters)));
    out.Utf16(characters);
    return;
  }
  out.U16(static_cast<std::uint32_t>(text.size()));
  out.Bytes(text);
}

void WriteLinkInfo(Writer& out, std::string_view local_base_path, bool unicode) {
  const std::string ansi_path = unicode ? AnsiForm(local_base_path) : std::string(local_base_path);
  const std::u32string wide_path = unicode ? Characters(local_base_path) : std::u32string();
  const std::uint32_t header_size = unicode ? kUnicodeLinkInfoHeaderSize : kLinkInfoHeaderSize;
  const std::uint32_t local_base_path_offset = header_size + kVolumeIdSize;
  const std::uint32_t suffix_offset =
      local_base_path_offset + static_cast<std::uint32_t>(ansi_path.size()) + 1;
  const std::uint32_t unicode_path_offset = suffix_offset + 1;
  const std::uint32_t unicode_suffix_offset =
      unicode_path_offset + 2 * static_cast<std::uint32_t>(Utf16Length(wide_path) + 1);
  // The common path suffix is empty, in both forms.
  const std::uint32_t size = unicode ? unicode_suffix_offset + 2 : suffix_offset + 1;
  out.U32(size);
  out.U32(header_size);
  out.U32(kVolumeIdAndLocalBasePath);
  out.U32(header_size);  // VolumeID right after the header
  out.U32(local_base_path_offset);
  out.U32(0);  // no common network relative link
  out.U32(suffix_offset);
  if (unicode) {
    out.U32(unicode_path_offset);
    out.U32(unicode_suffix_offset);
  }
  out.U32(kVolumeIdSize);
  out.U32(kDriveUnknown);
  out.U32(0);     // drive serial number
  out.U32(0x10);  // the volume label follows at once
  out.AnsiZ("");  // empty volume label
  out.AnsiZ(ansi_path);
  out.AnsiZ("");  // common path suffix
  if (unicode) {
    out.Utf16(wide_path);
    out.U16(0);
    out.U16(0);  // common path suffix
  }
}

}  // namespace

std::optional<std::vector<unsigned char>> SerializeShellLink(const ShellLinkFields& fields) {
  constexpr std::size_t kMaxString = std::numeric_limits<std::uint16_t>::max();
  constexpr std::size_t kMaxPath = std::numeric_limits<std::uint32_t>::max() / 2;
  if (fields.description.size() > kMaxString || fields.arguments.size() > kMaxString ||
      fields.working_directory.size() > kMaxString || fields.target.size() > kMaxPath) {
    return std::nullopt;
  }
  // A field that is no text (bytes that stand for no character) is refused, as the Windows
  // layer's conversion refuses it, rather than stored as an empty string.
  for (const std::string_view field :
       {fields.target, fields.description, fields.arguments, fields.working_directory}) {
    if (!DecodeGb18030(field)) return std::nullopt;
  }
  // An empty string is left out with its flag clear, as the shell itself does; some readers
  // reject a zero-length entry. Without a target there is no link information to record.
  const bool unicode =
      !IsCodePage936Text(fields.target) || !IsCodePage936Text(fields.description) ||
      !IsCodePage936Text(fields.arguments) || !IsCodePage936Text(fields.working_directory);
  std::uint32_t flags = unicode ? kIsUnicode : 0;
  if (!fields.target.empty()) flags |= kHasLinkInfo;
  if (!fields.description.empty()) flags |= kHasName;
  if (!fields.working_directory.empty()) flags |= kHasWorkingDir;
  if (!fields.arguments.empty()) flags |= kHasArguments;

  Writer out;
  out.U32(kHeaderSize);
  out.Bytes(kLinkClsid);
  out.U32(flags);
  out.U32(0);     // file attributes: the target isn't looked at, so nothing is known of it
  out.Zeros(24);  // creation, access and write times: not known
  out.U32(0);     // file size: not known
  out.U32(0);     // icon index: the target's own icon
  out.U32(fields.show_command);
  out.U16(0);     // no hot key
  out.Zeros(10);  // reserved

  if (flags & kHasLinkInfo) WriteLinkInfo(out, fields.target, unicode);
  // StringData in its fixed order: name, (relative path), working directory, arguments.
  if (flags & kHasName) WriteStringData(out, fields.description, unicode);
  if (flags & kHasWorkingDir) WriteStringData(out, fields.working_directory, unicode);
  if (flags & kHasArguments) WriteStringData(out, fields.arguments, unicode);
  out.U32(0);  // ExtraData: the terminal block alone
  return out.Take();
}

}  // namespace platform

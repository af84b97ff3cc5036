#include "platform/posix/shell_link_format.h"

#include <array>
#include <limits>
#include <utility>

namespace platform {
namespace {

// LinkFlags.
constexpr std::uint32_t kHasLinkInfo = 0x00000002;
constexpr std::uint32_t kHasName = 0x00000004;
constexpr std::uint32_t kHasWorkingDir = 0x00000010;
constexpr std::uint32_t kHasArguments = 0x00000020;
// IsUnicode (0x80) stays clear: every string below is stored in the system's ANSI code page.
// The format has no field that names that code page; a reader takes its own system's, which is
// 936 (GBK) on the Chinese systems this program serves. No ConsoleFEDataBlock is added either:
// its CodePage field only sets the code page of a console window opened for a console
// application, and the target is a windowed program, so the shell would not write one.

constexpr std::uint32_t kHeaderSize = 0x4C;
// CLSID_ShellLink {00021401-0000-0000-C000-000000000046} in its on-disk byte order.
constexpr std::array<unsigned char, 16> kLinkClsid{0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                   0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

// LinkInfo without the optional Unicode offsets.
constexpr std::uint32_t kLinkInfoHeaderSize = 0x1C;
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

// A StringData entry: CountCharacters, then the string without a NUL. In the ANSI form the
// count is the string's length in the code page's units, bytes, so a Chinese character counts
// two, as the ANSI interface measures it.
void WriteStringData(Writer& out, std::string_view text) {
  out.U16(static_cast<std::uint32_t>(text.size()));
  out.Bytes(text);
}

void WriteLinkInfo(Writer& out, std::string_view local_base_path) {
  const std::uint32_t local_base_path_offset = kLinkInfoHeaderSize + kVolumeIdSize;
  const std::uint32_t suffix_offset =
      local_base_path_offset + static_cast<std::uint32_t>(local_base_path.size()) + 1;
  const std::uint32_t size = suffix_offset + 1;  // the common path suffix is empty
  out.U32(size);
  out.U32(kLinkInfoHeaderSize);
  out.U32(kVolumeIdAndLocalBasePath);
  out.U32(kLinkInfoHeaderSize);  // VolumeID right after the header
  out.U32(local_base_path_offset);
  out.U32(0);  // no common network relative link
  out.U32(suffix_offset);
  out.U32(kVolumeIdSize);
  out.U32(kDriveUnknown);
  out.U32(0);     // drive serial number
  out.U32(0x10);  // the volume label follows at once
  out.AnsiZ("");  // empty volume label
  out.AnsiZ(local_base_path);
  out.AnsiZ("");  // common path suffix
}

}  // namespace

std::optional<std::vector<unsigned char>> SerializeShellLink(const ShellLinkFields& fields) {
  constexpr std::size_t kMaxString = std::numeric_limits<std::uint16_t>::max();
  constexpr std::size_t kMaxPath = std::numeric_limits<std::uint32_t>::max() / 2;
  if (fields.description.size() > kMaxString || fields.arguments.size() > kMaxString ||
      fields.working_directory.size() > kMaxString || fields.target.size() > kMaxPath) {
    return std::nullopt;
  }
  // An empty string is left out with its flag clear, as the shell itself does; some readers
  // reject a zero-length entry. Without a target there is no link information to record.
  std::uint32_t flags = 0;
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

  if (flags & kHasLinkInfo) WriteLinkInfo(out, fields.target);
  // StringData in its fixed order: name, (relative path), working directory, arguments.
  if (flags & kHasName) WriteStringData(out, fields.description);
  if (flags & kHasWorkingDir) WriteStringData(out, fields.working_directory);
  if (flags & kHasArguments) WriteStringData(out, fields.arguments);
  out.U32(0);  // ExtraData: the terminal block alone
  return out.Take();
}

}  // namespace platform

#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/files.h"

// A ZIP archive read through minizip's unzip interface over a file the platform layer opened:
// minizip finds the end record, walks the central directory and checks each member's local
// header against its central record. A member within the whole-member bound (whole_member.h) is
// read in one go and inflated in one call by libdeflate; a larger one is read from the same file
// in pieces of at most 64 KiB (fewer read calls: each costs a trip to the system), inflated by
// zlib straight into its 32 KiB window and handed on from there, with its CRC-32 taken on the
// way, so that memory doesn't grow with member size.

class ArchiveStream;
class Inflater;
struct WholeRoom;

// What a member's central record says.
struct MemberInfo {
  std::uint32_t version_made_by = 0;  // the system in the high byte
  std::uint32_t flags = 0;
  std::uint32_t method = 0;
  std::uint32_t dos_date_time = 0;
  std::uint32_t external_attributes = 0;
  std::uint32_t crc = 0;
  std::uint64_t compressed_size = 0;
  std::uint64_t uncompressed_size = 0;
  std::size_t name_length = 0;  // the name's length in GBK, which may exceed the name read
  // False for a name flagged UTF-8 whose bytes are no UTF-8: the name read is then those bytes.
  bool name_is_text = true;
};

inline constexpr std::uint32_t kMethodStored = 0;
// The language encoding flag: the member's name is UTF-8, not the archive maker's code page.
inline constexpr std::uint32_t kUtf8NameFlag = 0x0800;
// General-purpose flags that mark a member encrypted: traditional and strong encryption.
inline constexpr std::uint32_t kEncryptedFlags = 0x0001 | 0x0040;
inline constexpr std::uint32_t kMethodDeflated = 8;
inline constexpr std::size_t kMaxPieceSize = 64 * 1024;
// A member inflated whole is already in memory: handing it on in larger pieces saves write calls.
inline constexpr std::size_t kMaxWholePieceSize = std::size_t{1} << 20;

class ArchiveReader {
 public:
  // Locates the end record and the central directory of the archive in `file`, which must stay
  // open as long as the reader. IsOpen tells whether minizip accepted it.
  explicit ArchiveReader(platform::File& file);
  // The same over an archive held in memory, which must outlive the reader.
  explicit ArchiveReader(std::span<const unsigned char> bytes);
  ~ArchiveReader();
  ArchiveReader(const ArchiveReader&) = delete;
  ArchiveReader& operator=(const ArchiveReader&) = delete;

  bool IsOpen() const noexcept { return handle_ != nullptr; }

  // Moving through the central directory: kMember when a member is current, kEnd past the last
  // member the end record announces, kFault when a central record can't be read.
  enum class Step { kMember, kEnd, kFault };
  Step First();
  Step Next();

  // The number of central records that can be read from the first on.
  std::uint64_t CountMembers();

  // The sum of the members' uncompressed sizes as the central directory states it: the room the
  // archive takes once extracted. With `growth`, each member counts as growth(name, size) says
  // instead (what writing it adds to its volume, when a file it replaces is there already).
  // Nothing when a central record can't be read.
  using MemberGrowth = std::function<std::uint64_t(std::string_view name, std::uint64_t size)>;
  std::optional<std::uint64_t> UnpackedSize(const MemberGrowth& growth = nullptr);

  // The current member's central record and its name in the program's GBK (at most `name.size()`
  // bytes of it; a name flagged UTF-8 is converted); false when the record can't be read again.
  bool CurrentInfo(MemberInfo& info, std::span<char> name, std::string_view& name_read);

  // The data of the current member, described by `info`; open while the object lives.
  class MemberData {
   public:
    MemberData(const MemberData&) = delete;
    MemberData& operator=(const MemberData&) = delete;
    ~MemberData();
    // Whether the data could be opened: the local header agrees with the central record and the
    // method is stored or deflate.
    bool IsOpen() const noexcept { return open_; }
    // The local extra field, into `buffer`; the bytes read, or -1.
    int LocalExtraField(std::span<unsigned char> buffer);
    // Hands the member's data, inflated, to `sink` in pieces of at most kMaxPieceSize bytes
    // (kMaxWholePieceSize for a member inflated whole, whose pieces come only once the whole
    // member proved intact). True when the data came to its end; false on damaged data, a read
    // error, more data than the stated uncompressed size, or a piece that `sink` refused
    // (returned false for).
    using PieceSink = std::function<bool(std::span<const unsigned char> piece)>;
    bool CopyTo(const PieceSink& sink);
    // Whether exactly the stated uncompressed size was handed on, every piece taken by the sink,
    // and its CRC-32 matches.
    bool IsComplete() const noexcept;
    // The member's compressed data, all of it, into `into` (resized to it), for a member that
    // IsWholeMember: false when the archive ends before it or can't be read.
    bool ReadWhole(std::vector<unsigned char>& into);

   private:
    friend class ArchiveReader;
    MemberData(ArchiveReader& reader, const MemberInfo& info);
    long long ReadCompressed(unsigned char* into, std::size_t size);
    bool Deliver(std::span<const unsigned char> bytes, const PieceSink& sink);
    bool CopyWhole(const PieceSink& sink);

    ArchiveReader& reader_;
    const MemberInfo& info_;
    bool minizip_open_ = false;
    bool open_ = false;
    std::uint64_t next_compressed_ = 0;  // archive offset of the next compressed byte
    std::uint64_t compressed_left_ = 0;
    std::uint64_t uncompressed_left_ = 0;
    std::uint32_t crc_ = 0;
  };
  MemberData OpenCurrent(const MemberInfo& info) { return MemberData(*this, info); }

 private:
  explicit ArchiveReader(std::unique_ptr<ArchiveStream> stream);

  std::unique_ptr<ArchiveStream> stream_;
  std::unique_ptr<Inflater> inflater_;
  std::unique_ptr<WholeRoom> whole_;  // made for the first member inflated whole
  void* handle_ = nullptr;
};

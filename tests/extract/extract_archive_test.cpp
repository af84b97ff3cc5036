// ExtractArchive on small archives built here: the main paths, every result, the edge cases that
// matter, and the sound answers to unsafe or damaged members.
#include "install/extract_archive.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "install/whole_member.h"
#include "platform/common/file_faults.h"
#include "tests/extract/extraction_fixture.h"

namespace extract_test {
namespace {

using zip_writer::kDosArchive;
using zip_writer::kDosDirectory;
using zip_writer::kMadeByUnix30;
using zip_writer::UnixMode;

void Put16(std::vector<unsigned char>& bytes, std::uint64_t at, std::uint16_t value) {
  bytes[at] = static_cast<unsigned char>(value);
  bytes[at + 1] = static_cast<unsigned char>(value >> 8);
}

void Put32(std::vector<unsigned char>& bytes, std::uint64_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

// Damage applied to member `index` of a built archive, in both headers unless said otherwise.
using Damage = std::function<void(Built&)>;

Damage CrcOff(int index) {
  return [index](Built& built) {
    const auto& member = built.members[index];
    Put32(built.bytes, member.local_header_offset + zip_writer::kLocalCrc, member.crc ^ 1);
    Put32(built.bytes, member.central_record_offset + zip_writer::kCentralCrc, member.crc ^ 1);
  };
}

Damage Method(int index, std::uint16_t method) {
  return [index, method](Built& built) {
    Put16(built.bytes, built.members[index].local_header_offset + zip_writer::kLocalMethod, method);
    Put16(built.bytes, built.members[index].central_record_offset + zip_writer::kCentralMethod,
          method);
  };
}

Damage LocalMethodOnly(int index, std::uint16_t method) {
  return [index, method](Built& built) {
    Put16(built.bytes, built.members[index].local_header_offset + zip_writer::kLocalMethod, method);
  };
}

Damage LocalNameLengthOnly(int index, std::uint16_t length) {
  return [index, length](Built& built) {
    Put16(built.bytes, built.members[index].local_header_offset + zip_writer::kLocalNameLength,
          length);
  };
}

Damage Encrypted(int index) {
  return [index](Built& built) {
    Put16(built.bytes, built.members[index].local_header_offset + zip_writer::kLocalFlags, 1);
    Put16(built.bytes, built.members[index].central_record_offset + zip_writer::kCentralFlags, 1);
  };
}

// Deflate data holding the first `good` bytes of `data`, then a block of the reserved type 3:
// inflate fails exactly there.
std::string BrokenDeflate(const std::string& data, std::size_t good) {
  z_stream stream{};
  deflateInit2(&stream, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, good) + 16, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(good);
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FULL_FLUSH);  // ends on a byte boundary
  out.resize(out.size() - stream.avail_out);
  deflateEnd(&stream);
  return out + "\x07 and whatever follows";
}

// A deflated member whose data breaks off after `good` bytes of `data`: written as stored data
// and then marked deflated (MarkDeflated), with the size and CRC-32 of all of `data`.
Member BrokenMember(const std::string& name, const std::string& data, std::size_t good) {
  Member member{Header(name), BrokenDeflate(data, good)};
  member.header.method = 0;
  return member;
}

// A complete raw deflate stream of `data`, followed by `after`.
std::string DeflateThen(const std::string& data, const std::string& after) {
  z_stream stream{};
  deflateInit2(&stream, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, data.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(out.size() - stream.avail_out);
  deflateEnd(&stream);
  return out + after;
}

// Deflate data written bit by bit: header fields least significant bit first, Huffman codes
// most significant bit first, as RFC 1951 packs them.
class DeflateBits {
 public:
  void Field(std::uint32_t value, int bits) {
    for (int i = 0; i < bits; ++i) Bit((value >> i) & 1);
  }
  void Code(std::uint32_t code, int bits) {
    for (int i = bits - 1; i >= 0; --i) Bit((code >> i) & 1);
  }
  // A literal/length symbol of the fixed code.
  void FixedSymbol(int symbol) {
    if (symbol < 144) return Code(0x30 + symbol, 8);
    if (symbol < 256) return Code(0x190 + symbol - 144, 9);
    if (symbol < 280) return Code(symbol - 256, 7);
    Code(0xc0 + symbol - 280, 8);
  }
  // `data` in stored blocks of up to 65,535 bytes, none the last.
  void StoredBlocks(const std::string& data) {
    for (std::size_t at = 0; at < data.size(); at += 0xffff) {
      const std::string block = data.substr(at, 0xffff);
      Field(0, 1);
      Field(0, 2);
      if (used_ != 0) Flush();
      Field(static_cast<std::uint32_t>(block.size()), 16);
      Field(static_cast<std::uint32_t>(~block.size()) & 0xffff, 16);
      bytes_ += block;
    }
  }
  std::string Finish() {
    if (used_ != 0) Flush();
    return bytes_;
  }

 private:
  void Bit(std::uint32_t bit) {
    current_ |= static_cast<unsigned char>(bit << used_);
    if (++used_ == 8) Flush();
  }
  void Flush() {
    bytes_ += static_cast<char>(current_);
    current_ = 0;
    used_ = 0;
  }
  std::string bytes_;
  unsigned char current_ = 0;
  int used_ = 0;
};

// The fixed code lists literal/length symbols 286-287 and distance symbols 30-31, which RFC 1951
// says never occur. zlib refuses them; libdeflate reads 286 as length 258 and 30 as 29 (distance
// 24577 and up).
// `before` stored, then "a" and a match of length symbol 286 at distance 1: leniently `before`
// and 259 times "a".
std::string LengthSymbol286(const std::string& before) {
  DeflateBits bits;
  bits.StoredBlocks(before);
  bits.Field(1, 1);  // the last block
  bits.Field(1, 2);  // fixed codes
  bits.FixedSymbol('a');
  bits.FixedSymbol(286);
  bits.Code(0, 5);  // distance 1
  bits.FixedSymbol(256);
  return bits.Finish();
}
// `before` stored, then a match of length 3 at distance symbol 30, no extra bits: leniently
// `before` and three of its bytes again, from 24,577 bytes back.
std::string DistanceSymbol30(const std::string& before) {
  DeflateBits bits;
  bits.StoredBlocks(before);
  bits.Field(1, 1);
  bits.Field(1, 2);
  bits.FixedSymbol(257);  // length 3
  bits.Code(30, 5);
  bits.Field(0, 13);
  bits.FixedSymbol(256);
  return bits.Finish();
}

// Marks member `index`, written as stored data that is in fact a deflate stream, deflated, with
// the size and CRC-32 of `data`.
Damage MarkDeflated(int index, const std::string& data) {
  return [index, data](Built& built) {
    const auto& member = built.members[index];
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    const auto size = static_cast<std::uint32_t>(data.size());
    Put16(built.bytes, member.local_header_offset + zip_writer::kLocalMethod, 8);
    Put16(built.bytes, member.central_record_offset + zip_writer::kCentralMethod, 8);
    Put32(built.bytes, member.local_header_offset + zip_writer::kLocalCrc, crc);
    Put32(built.bytes, member.central_record_offset + zip_writer::kCentralCrc, crc);
    Put32(built.bytes, member.local_header_offset + 22, size);
    Put32(built.bytes, member.central_record_offset + 24, size);
  };
}

// The stated uncompressed size, in both headers, one more than the data holds.
Damage SizeOverstated(int index) {
  return [index](Built& built) {
    const auto& member = built.members[index];
    const auto size = static_cast<std::uint32_t>(member.uncompressed_size + 1);
    Put32(built.bytes, member.local_header_offset + 22, size);
    Put32(built.bytes, member.central_record_offset + 24, size);
  };
}

// The stated uncompressed size, in both headers, one less than the data holds.
Damage SizeUnderstated(int index) {
  return [index](Built& built) {
    const auto& member = built.members[index];
    const auto size = static_cast<std::uint32_t>(member.uncompressed_size - 1);
    Put32(built.bytes, member.local_header_offset + 22, size);
    Put32(built.bytes, member.central_record_offset + 24, size);
  };
}

struct ArchiveCase {
  const char* label;
  std::vector<Member> members;
  Damage damage;
  int result;
  std::set<std::string> tree;      // everything under the destination afterwards
  std::set<std::string> complete;  // members whose files must hold what unzip extracts
};

Member File(const std::string& name, std::size_t size = 3000) {
  return {Header(name), Lines(name, size)};
}

Member Folder(const std::string& name) {
  return {Header(name, kDosDirectory), ""};
}

Member UnixEntry(const std::string& name, std::uint32_t mode, const std::string& data) {
  Member member{Header(name, UnixMode(mode)), data};
  member.header.version_made_by = kMadeByUnix30;
  return member;
}

Member Stored(const std::string& name) {
  Member member = File(name);
  member.header.method = 0;
  return member;
}

// A deflate stream written as stored data, for MarkDeflated to mark deflated.
Member RawDeflate(const std::string& name, const std::string& stream) {
  Member member{Header(name), stream};
  member.header.method = 0;
  return member;
}

Member WithDescriptor(const std::string& name) {
  Member member = File(name);
  member.header.flags = 8;
  return member;
}

// A name flagged UTF-8 (the language encoding flag): `member` with its name's bytes kept.
Member Utf8Named(Member member) {
  member.header.flags |= 0x0800;
  return member;
}

std::string LittleEndian(std::uint64_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
  return out;
}

// A stored member whose sizes, in both headers, and whose offset, in the central record, are kept
// in ZIP64 extended-information fields, the 32-bit fields holding 0xFFFFFFFF, as tools that
// always write ZIP64 store them. StoredInZip64Fields fills in the fields once the archive is built.
Member Zip64Member(const std::string& name) {
  Member member = Stored(name);
  member.header.version_needed = 45;
  const std::uint64_t size = member.data.size();
  member.header.local_extra =
      LittleEndian(1, 2) + LittleEndian(16, 2) + LittleEndian(size, 8) + LittleEndian(size, 8);
  member.header.central_extra = LittleEndian(1, 2) + LittleEndian(24, 2) + LittleEndian(size, 8) +
                                LittleEndian(size, 8) + LittleEndian(0, 8);
  return member;
}

Damage StoredInZip64Fields(int index) {
  return [index](Built& built) {
    const auto& member = built.members[index];
    for (const std::uint64_t at :
         {member.local_header_offset + 18, member.local_header_offset + 22,
          member.central_record_offset + 20, member.central_record_offset + 24,
          member.central_record_offset + 42}) {
      Put32(built.bytes, at, 0xFFFFFFFF);
    }
    const std::uint64_t name_length = built.bytes[member.central_record_offset + 28] |
                                      built.bytes[member.central_record_offset + 29] << 8;
    const std::uint64_t offset_field = member.central_record_offset + 46 + name_length + 4 + 16;
    Put32(built.bytes, offset_field, static_cast<std::uint32_t>(member.local_header_offset));
  };
}

std::vector<ArchiveCase> Cases() {
  const std::string long_name = std::string(260, 'n');
  return {
      {"three members",
       {File("1.ec"), File("wke.dll"), File("Velomark1.511.exe")},
       {},
       1,
       {"1.ec", "wke.dll", "Velomark1.511.exe"},
       {"1.ec", "wke.dll", "Velomark1.511.exe"}},
      {"nested names without folder members",
       {File("sub/dir/a.txt"), File("sub/b.txt")},
       {},
       1,
       {"sub", "sub/dir", "sub/dir/a.txt", "sub/b.txt"},
       {"sub/dir/a.txt", "sub/b.txt"}},
      {"folder members",
       {Folder("sub/"), File("sub/a.txt"), Folder("empty"), UnixEntry("unixdir", 040755, ""),
        File("plain/", 0)},
       {},
       1,
       {"sub", "sub/a.txt", "empty", "unixdir", "plain"},
       {"sub/a.txt"}},
      {"backslash separators", {File("win\\b.txt")}, {}, 1, {"win", "win/b.txt"}, {}},
      {"stored and deflated, with and without data descriptor",
       {Stored("stored.bin"), WithDescriptor("described.txt"), File("deflated.txt")},
       {},
       1,
       {"stored.bin", "described.txt", "deflated.txt"},
       {"stored.bin", "described.txt", "deflated.txt"}},
      {"an empty first member with a name",
       {File("empty.txt", 0), File("b.txt")},
       {},
       1,
       {"empty.txt", "b.txt"},
       {"empty.txt", "b.txt"}},
      {"an empty first name fails the signature check",
       {File("", 10), File("b.txt")},
       {},
       0,
       {},
       {}},
      {"a symbolic link is written as a file holding its text",
       {UnixEntry("link", 0120777, "../outside")},
       {},
       1,
       {"link"},
       {}},
      {"nothing is written through a link member",
       {UnixEntry("link", 0120777, ".."), File("link/evil.txt")},
       {},
       0,
       {"link"},
       {}},
      {"damaged deflate data in the second member",
       {File("1.ec"), BrokenMember("wke.dll", Lines("wke", 300000), 150000), File("third")},
       MarkDeflated(1, Lines("wke", 300000)),
       0,
       {"1.ec"},
       {"1.ec"}},
      {"data shorter than its stated size",
       {File("a"), File("b"), File("c")},
       SizeOverstated(1),
       0,
       {"a"},
       {"a"}},
      {"data longer than its stated size",
       {File("a"), File("b", 100000), File("c")},
       SizeUnderstated(1),
       0,
       {"a"},
       {"a"}},
      {"deflate data followed by bytes that its stream doesn't reach",
       {File("a"), RawDeflate("b", DeflateThen(Lines("b", 20000), "and more")), File("c")},
       MarkDeflated(1, Lines("b", 20000)),
       1,
       {"a", "b", "c"},
       {"a", "b", "c"}},
      {"wrong CRC-32 stops the extraction",
       {File("a"), File("b"), File("c")},
       CrcOff(1),
       0,
       {"a"},
       {"a"}},
      {"local header disagrees with the central record (method)",
       {File("a"), File("b"), File("c")},
       LocalMethodOnly(1, 0),
       0,
       {"a"},
       {"a"}},
      {"local header disagrees with the central record (name length)",
       {File("a"), File("bb"), File("c")},
       LocalNameLengthOnly(1, 1),
       0,
       {"a"},
       {"a"}},
      {"method other than stored or deflate",
       {File("a"), File("b"), File("c")},
       Method(1, 12),
       0,
       {"a"},
       {"a"}},
      {"encrypted member", {File("a"), File("b"), File("c")}, Encrypted(1), 0, {"a"}, {"a"}},
      {"parent-folder name",
       {File("good.txt"), File("../evil.txt")},
       {},
       0,
       {"good.txt"},
       {"good.txt"}},
      {"parent-folder levels inside a name",
       {File("good.txt"), File("a/../../evil.txt")},
       {},
       0,
       {"good.txt"},
       {"good.txt"}},
      {"leading separator",
       {File("good.txt"), File("/evil.txt")},
       {},
       0,
       {"good.txt"},
       {"good.txt"}},
      {"drive prefix", {File("good.txt"), File("C:evil.txt")}, {}, 0, {"good.txt"}, {"good.txt"}},
      {"the console's devices give one result on every system",
       {File("good.txt"), File("sub/CONOUT$"), File("conin$.txt")},
       {},
       0,
       {"good.txt"},
       {"good.txt"}},
      {"names flagged UTF-8 land under their own names",
       {Utf8Named(Folder("目录/")), Utf8Named(File("目录/文.txt")),
        Utf8Named(File("表だよ/漢字.txt")),
        File(test_support::GbkPath(test_support::Utf8Path("说明.txt")))},
       {},
       1,
       {"目录", "目录/文.txt", "表だよ", "表だよ/漢字.txt", "说明.txt"},
       {}},
      {"a name flagged UTF-8 that is no UTF-8",
       {File("good.txt"), Utf8Named(File("\xE8\x80/x.txt"))},
       {},
       0,
       {"good.txt"},
       {"good.txt"}},
      {"UTF-8 read as GBK: a lead byte before a separator is no character",
       {File("good.txt"), File("\xE3\x82\x88/x.txt")},
       {},
       0,
       {"good.txt"},
       {"good.txt"}},
      {"sizes and offsets kept in ZIP64 fields",
       {File("a"), Zip64Member("zip64.txt"), File("c")},
       StoredInZip64Fields(1),
       1,
       {"a", "zip64.txt", "c"},
       {"a", "zip64.txt", "c"}},
      {"member name beyond 259 bytes",
       {File("good.txt"), File(long_name)},
       {},
       0,
       {"good.txt"},
       {"good.txt"}},
  };
}

TEST_F(Extraction, ArchiveTableResultsAndWhatLandsOnDisk) {
  for (const ArchiveCase& c : Cases()) {
    SCOPED_TRACE(c.label);
    fs::remove_all(Destination());
    Built built = Build(c.members);
    if (c.damage) c.damage(built);
    WriteArchive(built.bytes);

    EXPECT_EQ(Extract(), c.result);

    std::set<std::string> expected = {"archive.zip", "dest"};
    for (const std::string& path : c.tree) expected.insert("dest/" + path);
    EXPECT_EQ(Tree(), expected);  // nothing beside the destination, nothing after a failure
    for (const std::string& name : c.complete) ExpectExtracted(name);
  }
}

// Deflate streams that zlib refuses and libdeflate reads: within the whole-member bound they
// inflate as libdeflate reads them; above it, streamed through zlib, they are refused, and the
// members before them stay.
TEST_F(Extraction, SymbolsTheFormatLeavesUndefinedInflateWithinTheBoundAndFailAboveIt) {
  struct Form {
    const char* label;
    std::function<std::string(const std::string& before)> stream;
    std::function<std::string(const std::string& before)> lenient;
  };
  const std::vector<Form> forms = {
      {"length symbol 286", LengthSymbol286,
       [](const std::string& before) { return before + std::string(259, 'a'); }},
      {"distance symbol 30", DistanceSymbol30,
       [](const std::string& before) { return before + before.substr(before.size() - 24577, 3); }},
  };
  for (const Form& form : forms) {
    for (const bool within : {true, false}) {
      SCOPED_TRACE(std::string(form.label) + (within ? ", within the bound" : ", above it"));
      fs::remove_all(Destination());
      const std::string before = Lines("b", within ? 30000 : kWholeMemberBound + 1);
      const std::string lenient = form.lenient(before);
      Built built = Build({File("a"), RawDeflate("b", form.stream(before)), File("c")});
      MarkDeflated(1, lenient)(built);
      WriteArchive(built.bytes);

      EXPECT_EQ(Extract(), within ? 1 : 0);
      ExpectExtracted("a");
      if (within) {
        EXPECT_TRUE(test_support::ReadFileBytes(Destination() / "b") == lenient);
        ExpectExtracted("c");
      } else {
        EXPECT_FALSE(fs::exists(Destination() / "b"));
        EXPECT_FALSE(fs::exists(Destination() / "c"));
      }
    }
  }
}

// A member that fails part-way never reaches its name: an earlier installation's file stays there
// whole, and a second attempt into the same folder, with an intact archive, replaces it and
// installs everything.
TEST_F(Extraction, AFailedMemberLeavesTheEarlierFileWholeAndASecondAttemptInstallsEverything) {
  const std::string second = Lines("wke", 300000);
  const std::vector<Member> intact = {File("1.ec"), Member{Header("wke.dll"), second},
                                      File("Velomark1.511.exe")};
  std::vector<Member> broken = intact;
  broken[1] = BrokenMember("wke.dll", second, 150000);
  struct Case {
    const char* what;
    const std::vector<Member>& members;
    Damage damage;
  };
  const Case cases[] = {
      {"damaged deflate data", broken, MarkDeflated(1, second)},
      {"a CRC-32 mismatch", intact, CrcOff(1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Destination());
    fs::create_directories(Destination());
    test_support::WriteFileBytes(Destination() / "wke.dll", "the earlier installation's wke.dll");
    Built built = Build(c.members);
    c.damage(built);
    WriteArchive(built.bytes);
    ASSERT_EQ(Extract(), 0);
    EXPECT_EQ(test_support::ReadFileBytes(Destination() / "wke.dll"),
              "the earlier installation's wke.dll");
    EXPECT_FALSE(fs::exists(Destination() / "Velomark1.511.exe"));
    EXPECT_EQ(Tree(), (std::set<std::string>{"archive.zip", "dest", "dest/1.ec", "dest/wke.dll"}));

    WriteArchive(Build(intact).bytes);
    ASSERT_EQ(Extract(), 1);
    for (const char* name : {"1.ec", "wke.dll", "Velomark1.511.exe"}) ExpectExtracted(name);
    EXPECT_TRUE(IsWritable(Destination() / "wke.dll"));
  }
}

// Read-only, hidden and system members, and, on Linux, files made under a umask that takes the
// owner's write permission away: every installed file ends writable, with no such attribute.
TEST_F(Extraction, EveryInstalledFileEndsWithNormalAttributes) {
  constexpr std::uint32_t kReadOnlyHiddenSystem = 0x01 | 0x02 | 0x04;
  std::vector<Member> members{{Header("marked.dll", kDosArchive | kReadOnlyHiddenSystem), "m"},
                              UnixEntry("unix-read-only.txt", 0100444, "u"),
                              {Header("plain.txt"), "p"}};
  WriteArchive(Build(members).bytes);
#ifdef _WIN32
  ASSERT_EQ(Extract(), 1);
#else
  const mode_t earlier = umask(0277);
  const int result = Extract();
  umask(earlier);
  ASSERT_EQ(result, 1);
#endif
  for (const char* name : {"marked.dll", "unix-read-only.txt", "plain.txt"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(IsWritable(Destination() / name));
#ifdef _WIN32
    EXPECT_EQ(test_support::Attributes(Destination() / name) & kReadOnlyHiddenSystem, 0u);
#endif
  }
}

TEST_F(Extraction, SymbolicLinkMemberIsARegularFile) {
  WriteArchive(Build({UnixEntry("link", 0120777, "../outside")}).bytes);
  ASSERT_EQ(Extract(), 1);
  EXPECT_FALSE(fs::is_symlink(Destination() / "link"));
  EXPECT_EQ(test_support::ReadFileBytes(Destination() / "link"), "../outside");
}

TEST_F(Extraction, ArgumentsAndMissingArchive) {
  WriteArchive(Build({File("a")}).bytes);
  const std::string archive = GbkPath(ArchivePath());
  const std::string destination = GbkPath(Destination());
  EXPECT_EQ(ExtractArchive(archive.c_str(), ""), -1);
  EXPECT_EQ(ExtractArchive(archive.c_str(), Text()), -1);
  EXPECT_EQ(ExtractArchive(Text(), destination.c_str()), -1);
  EXPECT_EQ(ExtractArchive("", destination.c_str()), -1);
  EXPECT_EQ(ExtractArchive(GbkPath(Root() / "no-such.zip").c_str(), destination.c_str()), -1);
  EXPECT_FALSE(fs::exists(Destination()));  // -1 creates nothing
}

TEST_F(Extraction, DestinationChainIsCreatedBeforeTheArchiveIsChecked) {
  test_support::WriteFileBytes(ArchivePath(), "this is not an archive, not at all, no");
  EXPECT_EQ(Extract(GbkPath(Destination() / "b" / "c")), 0);
  EXPECT_TRUE(fs::is_directory(Destination() / "b" / "c"));

  // An archive of nothing but its end record fails the signature check the same way.
  fs::remove_all(Destination());
  WriteArchive(Build({}).bytes);
  EXPECT_EQ(Extract(), 0);
  EXPECT_TRUE(fs::is_directory(Destination()));
  EXPECT_TRUE(fs::is_empty(Destination()));
}

TEST_F(Extraction, DestinationThatIsAFile) {
  WriteArchive(Build({File("a")}).bytes);
  test_support::WriteFileBytes(Destination(), "a file");
  EXPECT_EQ(Extract(), 0);
  EXPECT_EQ(test_support::ReadFileBytes(Destination()), "a file");
}

TEST_F(Extraction, DestinationLevelThatCantBeCreated) {
  WriteArchive(Build({File("a")}).bytes);
  test_support::WriteFileBytes(Root() / "file", "x");
  EXPECT_EQ(Extract(GbkPath(Root() / "file" / "dest")), 0);
}

TEST_F(Extraction, PathsBeyond259Bytes) {
  WriteArchive(Build({File("a")}).bytes);
  // Destinations of 257, 258 and 259 bytes: the member's path "<destination>\a" takes two more.
  const std::string base = GbkPath(Destination()) + "/";
  const auto destination = [&](std::size_t size) {
    return base + std::string(size - base.size(), 'd');
  };

  EXPECT_EQ(Extract(destination(259)), 0);  // its root folder would take 260: nothing is done
  EXPECT_FALSE(fs::exists(Destination()));
  EXPECT_EQ(Extract(destination(258)), 0);  // the folder is made, the member's path is too long
  EXPECT_TRUE(fs::is_empty(destination(258)));
  EXPECT_EQ(Extract(destination(257)), 1);
  EXPECT_TRUE(fs::is_regular_file(destination(257) + "/a"));
}

TEST_F(Extraction, DestinationEndingInAGbkSecondByte0x5C) {
  WriteArchive(Build({File("1.ec")}).bytes);
  // "盶" is B1 5C in GBK: the 0x5C is part of the character, so a separator is still added.
  EXPECT_EQ(Extract(GbkPath(Root()) + "/\xB1\x5C"), 1);
  EXPECT_TRUE(fs::is_regular_file(Root() / fs::path(u8"盶") / "1.ec"));
  EXPECT_FALSE(fs::exists(Root() / fs::path(u8"盶1.ec")));
}

TEST_F(Extraction, DestinationWithTrailingSeparators) {
  WriteArchive(Build({File("a")}).bytes);
  EXPECT_EQ(Extract(GbkPath(Destination()) + "\\"), 1);
  EXPECT_EQ(Extract(GbkPath(Destination()) + "/"), 1);
  EXPECT_EQ(Tree(), (std::set<std::string>{"archive.zip", "dest", "dest/a"}));
}

TEST_F(Extraction, ExistingFilesAreKeptOrReplaced) {
  WriteArchive(Build({File("a"), File("b")}).bytes);
  fs::create_directories(Destination());
  test_support::WriteFileBytes(Destination() / "other", "untouched");
  test_support::WriteFileBytes(Destination() / "a", "replaced");
  ASSERT_EQ(Extract(), 1);
  EXPECT_EQ(test_support::ReadFileBytes(Destination() / "other"), "untouched");
  ExpectExtracted("a");
  ExpectExtracted("b");
  ASSERT_EQ(Extract(), 1);  // a second installation replaces everything again
  ExpectExtracted("a");
}

TEST_F(Extraction, ExistingReadOnlyFileNamedLikeTheSecondMember) {
  WriteArchive(Build({File("1.ec"), File("wke.dll"), File("Velomark1.511.exe")}).bytes);
  fs::create_directories(Destination());
  test_support::WriteFileBytes(Destination() / "wke.dll", "read-only");
  fs::permissions(Destination() / "wke.dll", fs::perms::owner_read | fs::perms::group_read);
  EXPECT_EQ(Extract(), 0);
  ExpectExtracted("1.ec");
  EXPECT_EQ(test_support::ReadFileBytes(Destination() / "wke.dll"), "read-only");
  EXPECT_FALSE(fs::exists(Destination() / "Velomark1.511.exe"));
}

TEST_F(Extraction, MembersEndWritableWhateverTheirAttributes) {
  Member read_only_dos = File("dos-ro");
  read_only_dos.header.external_attributes = 0x21;  // read-only and archive
  WriteArchive(Build({read_only_dos, UnixEntry("unix-ro", 0100444, "text")}).bytes);
  ASSERT_EQ(Extract(), 1);
  ExpectExtracted("dos-ro");
  ExpectExtracted("unix-ro");
}

TEST_F(Extraction, TimesFromTheDosFieldsOrTheUtBlock) {
  Member dos = File("dos");
  dos.header.dos_date = zip_writer::DosDate(2019, 4, 18);
  dos.header.dos_time = zip_writer::DosTime(10, 23, 58);
  Member extended = File("ut");
  const std::uint32_t times[] = {1600000000, 1500000000};
  extended.header.local_extra = zip_writer::ExtendedTimestampBlock(3, times);
  WriteArchive(Build({dos, extended}).bytes);
  ASSERT_EQ(Extract(), 1);
  const auto dos_stamps = test_support::ReadStamps(Destination() / "dos");
  ASSERT_TRUE(dos_stamps);
  EXPECT_EQ(dos_stamps->last_write.seconds, 1555583038);  // the clock time taken as UTC
  EXPECT_EQ(dos_stamps->last_access.seconds, 1555583038);
  const auto ut_stamps = test_support::ReadStamps(Destination() / "ut");
  ASSERT_TRUE(ut_stamps);
  EXPECT_EQ(ut_stamps->last_write.seconds, 1600000000);
  EXPECT_EQ(ut_stamps->last_access.seconds, 1500000000);
}

TEST_F(Extraction, ProgressAfterEachMemberAndAtTheEnd) {
  WriteArchive(Build({File("a"), Folder("f/"), File("c")}).bytes);
  std::vector<int> reports;
  ASSERT_EQ(ExtractNotingProgress(reports), 1);
  EXPECT_EQ(reports, (std::vector<int>{0, 33, 66, 100}));

  // A handler that asks to stop ends the extraction after that report, with result 1.
  fs::remove_all(Destination());
  reports.clear();
  EXPECT_EQ(ExtractNotingProgress(reports, false), 1);
  EXPECT_EQ(reports, (std::vector<int>{0}));
  EXPECT_EQ(Tree(), (std::set<std::string>{"archive.zip", "dest", "dest/a"}));
}

TEST_F(Extraction, ArchiveIsOnlyRead) {
  const Built built = Build({File("a")});
  WriteArchive(built.bytes);
  ASSERT_EQ(Extract(), 1);
  const std::string after = test_support::ReadFileBytes(ArchivePath());
  EXPECT_EQ(after, std::string(built.bytes.begin(), built.bytes.end()));
}

// Counts the flushes that reach the disk, files' and folders' alike.
class CountFlushes : public platform::FileFaults {
 public:
  std::optional<platform::FileFault> Before(platform::FileOperation operation) override {
    if (operation == platform::FileOperation::kFlush) ++flushes_;
    return std::nullopt;
  }
  int Flushes() const { return flushes_; }

 private:
  int flushes_ = 0;
};

// Many members are written and then placed a group at a time: the members before a failing one
// stand at their names, new, and those after it keep their earlier files, as when each member was
// placed alone; the folder's names are flushed once a group, not once a file.
TEST_F(Extraction, ManyMembersArePlacedInGroupsAndAFailingOneEndsItsGroupAtItself) {
  constexpr int kMembers = 300;  // more than two groups
  constexpr int kFailing = 200;
  std::vector<Member> members;
  for (int i = 0; i < kMembers; ++i) {
    members.push_back(
        Member{Header("m" + std::to_string(i) + ".txt"), Lines(std::to_string(i), 50)});
  }
  fs::create_directories(Destination());
  for (int i = 0; i < kMembers; ++i) {
    test_support::WriteFileBytes(Destination() / ("m" + std::to_string(i) + ".txt"), "earlier");
  }
  Built built = Build(members);
  CrcOff(kFailing)(built);
  WriteArchive(built.bytes);
  CountFlushes counting;
  platform::StandBeneathFiles(&counting);
  const int result = Extract();
  platform::StandBeneathFiles(nullptr);
  EXPECT_EQ(result, 0);
  for (int i = 0; i < kMembers; ++i) {
    const std::string name = "m" + std::to_string(i) + ".txt";
    EXPECT_EQ(test_support::ReadFileBytes(Destination() / name),
              i < kFailing ? members[i].data : "earlier")
        << name;
  }
  EXPECT_EQ(Tree().size(), 2u + kMembers) << "only the archive, the folder and its members";

  WriteArchive(Build(members).bytes);
  platform::StandBeneathFiles(&counting);
  const int flushes_before = counting.Flushes();
  EXPECT_EQ(Extract(), 1);
  platform::StandBeneathFiles(nullptr);
  for (int i = 0; i < kMembers; i += 37) ExpectExtracted("m" + std::to_string(i) + ".txt");
  // Windows flushes each file's data; Linux flushes each group's files at once where the file
  // system can (ext4, XFS, Btrfs: one flush of the file system for each of the three groups), or
  // each file's data, and then the folder once for each group; and the folder's own name in its
  // parent once, before the first member is placed in it (another copy may have just made it).
  const int flushes = counting.Flushes() - flushes_before;
#ifdef _WIN32
  EXPECT_EQ(flushes, kMembers);
#else
  EXPECT_TRUE(flushes == 3 + 3 + 1 || flushes == kMembers + 3 + 1) << flushes;
#endif
}

// A file of a group that is still to be placed comes before a member that needs its name: a
// folder member named like it, or a member inside a folder named like it. Both see the file at
// its name, as when each member was placed alone.
TEST_F(Extraction, AFileStillToBePlacedTakesItsNameBeforeAFolderOfThatName) {
  struct Case {
    const char* what;
    std::vector<Member> members;
    int result;
  };
  const Case cases[] = {
      {"a folder member named like an earlier file", {File("lib"), Folder("lib/")}, 1},
      {"a member inside a folder named like an earlier file", {File("lib"), File("lib/a.txt")}, 0},
      // Windows names the two alike; Linux makes a folder beside the file.
      {"the same with the folder's letters in another case",
       {File("Lib"), File("lib/a.txt")},
#ifdef _WIN32
       0},
#else
       1},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Destination());
    WriteArchive(Build(c.members).bytes);
    EXPECT_EQ(Extract(), c.result);
    ExpectExtracted(c.members[0].header.name);
  }
}

}  // namespace
}  // namespace extract_test

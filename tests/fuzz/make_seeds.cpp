// Writes the fuzzer's seed corpus into a folder: small archives that reach every path of the
// extraction. make-fuzz-seeds FOLDER
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tools/zip_writer/zip_writer.h"

namespace {

using zip_writer::MemberHeader;

MemberHeader Header(std::string name, std::uint32_t attributes = zip_writer::kDosArchive) {
  MemberHeader header;
  header.name = std::move(name);
  header.external_attributes = attributes;
  return header;
}

void Write(const std::string& folder, const std::string& name,
           const std::vector<std::pair<MemberHeader, std::string>>& members) {
  const auto bytes = zip_writer::BuildArchive(members);
  std::ofstream(folder + "/" + name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-fuzz-seeds FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  const std::string text = "the quick brown fox jumps over the lazy dog, again and again\n";
  MemberHeader stored = Header("stored.txt");
  stored.method = 0;
  MemberHeader described = Header("described.txt");
  described.flags = 8;
  MemberHeader timed = Header("timed.txt");
  const std::uint32_t times[] = {1600000000, 1500000000, 1400000000};
  timed.local_extra = zip_writer::ExtendedTimestampBlock(7, times);
  MemberHeader link = Header("link", zip_writer::UnixMode(0120777));
  link.version_made_by = zip_writer::kMadeByUnix30;

  Write(folder, "three.zip",
        {{Header("1.ec"), text + text}, {Header("wke.dll"), text}, {Header("c"), ""}});
  Write(folder, "nested.zip", {{Header("sub/dir/a.txt"), text}, {Header("win\\b.txt"), text}});
  Write(folder, "folders.zip",
        {{Header("sub/", zip_writer::kDosDirectory), ""},
         {Header("unix", zip_writer::UnixMode(040755)), ""},
         {Header("plain/"), ""}});
  Write(folder, "methods.zip", {{stored, text}, {described, text}, {timed, text}});
  Write(folder, "link.zip", {{link, "../outside"}, {Header("link/x"), text}});
  Write(folder, "hostile.zip", {{Header("ok"), text}, {Header("../evil"), text}});
  Write(folder, "empty-first.zip", {{Header("empty"), ""}, {Header("b"), text}});

  // Enough small members to be placed as a group of many, in two folders.
  std::vector<std::pair<MemberHeader, std::string>> many;
  for (int i = 0; i < 40; ++i) {
    many.emplace_back(Header((i % 2 ? "a/" : "b/") + std::to_string(i)), text.substr(0, i));
  }
  Write(folder, "many.zip", many);

  // Names flagged as UTF-8 (bit 11), beside one in the archive's own code page (GBK).
  MemberHeader utf8_name = Header("\xE7\x9B\xAE\xE5\xBD\x95/\xE6\x96\x87.txt");  // 目录/文.txt
  utf8_name.flags = 0x0800;
  MemberHeader utf8_folder = Header("\xE7\x9B\xAE\xE5\xBD\x95/", zip_writer::kDosDirectory);
  utf8_folder.flags = 0x0800;
  Write(folder, "utf8.zip",
        {{utf8_folder, ""}, {utf8_name, text}, {Header("\xC4\xBF\xC2\xBC/b.txt"), text}});

  // A ZIP64 extended-information field (tag 1) in both headers: the sizes, and the local
  // header's offset in the central one.
  const auto little = [](std::uint64_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
    return out;
  };
  MemberHeader zip64 = Header("zip64.txt");
  zip64.method = 0;
  zip64.version_needed = 45;
  zip64.local_extra =
      little(1, 2) + little(16, 2) + little(text.size(), 8) + little(text.size(), 8);
  zip64.central_extra =
      little(1, 2) + little(24, 2) + little(text.size(), 8) + little(text.size(), 8) + little(0, 8);
  Write(folder, "zip64.zip", {{zip64, text}, {Header("after.txt"), text}});
  return 0;
}

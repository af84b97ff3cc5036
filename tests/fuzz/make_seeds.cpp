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
  return 0;
}

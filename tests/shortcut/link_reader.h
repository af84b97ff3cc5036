#pragma once

// Reading a saved shell link back: through lnkinfo (liblnk-utils), an independent reader, and
// from the header's own bytes for what lnkinfo doesn't show.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "tests/support/temporary_folder.h"

namespace test_support {

struct LnkinfoReport {
  int exit_status = -1;
  std::string output;
  std::map<std::string, std::string> fields;  // "Local path" -> its value, as UTF-8

  bool Has(const std::string& field) const { return fields.contains(field); }
  std::string Field(const std::string& field) const {
    auto found = fields.find(field);
    return found == fields.end() ? "(missing)" : found->second;
  }
};

// Runs lnkinfo on a link whose strings are in code page 936, the ANSI code page of Chinese
// systems, so that it reports them as UTF-8.
inline LnkinfoReport RunLnkinfo(const std::filesystem::path& link) {
  LnkinfoReport report;
  const std::string command = "lnkinfo -c windows-936 '" + link.string() + "' 2>&1";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return report;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    report.output.append(buffer, got);
  }
  report.exit_status = pclose(pipe);
  // Lines read "\tLocal path\t\t\t: C:\...": the label, tabs, ": " and the value.
  std::size_t start = 0;
  while (start < report.output.size()) {
    std::size_t end = report.output.find('\n', start);
    if (end == std::string::npos) end = report.output.size();
    const std::string line = report.output.substr(start, end - start);
    start = end + 1;
    const std::size_t colon = line.find(": ");
    const std::size_t label = line.find_first_not_of('\t');
    if (colon == std::string::npos || label == std::string::npos || label >= colon) continue;
    const std::size_t label_end = line.find_last_not_of("\t ", colon - 1);
    report.fields[line.substr(label, label_end + 1 - label)] = line.substr(colon + 2);
  }
  return report;
}

inline std::uint32_t LittleEndian32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes.at(at + i));
  return value;
}

// The header's LinkFlags and ShowCommand (offsets 20 and 60).
inline std::uint32_t LinkFlags(const std::string& link) {
  return LittleEndian32(link, 20);
}
inline std::uint32_t ShowCommand(const std::string& link) {
  return LittleEndian32(link, 60);
}

}  // namespace test_support

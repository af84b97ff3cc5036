#pragma once

// Reading a saved shell link back: through lnkinfo (liblnk-utils), an independent reader, and
// from the header's own bytes for what lnkinfo doesn't show.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "tests/support/host_command.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace test_support {

struct LnkinfoReport {
  int exit_status = -1;
  std::string output;
  std::map<std::string, std::string> fields;  // "Local path" -> its value, as UTF-8

  bool Has(const std::string& field) const { return fields.contains(field); }
  // The field's value, with a field left out read as empty.
  std::string ValueOrEmpty(const std::string& field) const {
    auto found = fields.find(field);
    return found == fields.end() ? std::string() : found->second;
  }
  std::string Field(const std::string& field) const {
    auto found = fields.find(field);
    return found == fields.end() ? "(missing)" : found->second;
  }
};

// Whether lnkinfo prints each backslash of a path twice, as editions after Debian 12's (20181227)
// do (20240423); the shell tests' lnkinfo_report makes the same call.
inline bool LnkinfoDoublesBackslashes() {
  static const bool doubles = [] {
    const std::string version = RunHostCommand({"lnkinfo", "-V"}, StandardError::kInOutput).output;
    const std::string prefix = "lnkinfo ";
    if (!version.starts_with(prefix)) return false;
    return std::strtoll(version.c_str() + prefix.size(), nullptr, 10) > 20181227;
  }();
  return doubles;
}

// Runs lnkinfo on a link whose ANSI strings are in code page 936, the ANSI code page of Chinese
// systems, so that it reports them as UTF-8. From Windows tests too: lnkinfo is the build
// machine's. The report reads as Debian 12's lnkinfo prints it, whatever the edition.
inline LnkinfoReport RunLnkinfo(const std::filesystem::path& link) {
  LnkinfoReport report;
  const HostCommandResult run =
      RunHostCommand({"lnkinfo", "-c", "windows-936", HostPath(link)}, StandardError::kInOutput);
  report.output = run.output;
  if (LnkinfoDoublesBackslashes()) {
    for (std::size_t at = report.output.find("\\\\"); at != std::string::npos;
         at = report.output.find("\\\\", at + 1)) {
      report.output.erase(at, 1);
    }
  }
  report.exit_status = run.exit_status;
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

// Whether lnkinfo can read a target path back as it was set. The target's path in the link
// information is in the system's ANSI code page, which lnkinfo reads as 936: always so on Linux,
// whose layer writes GBK. On Windows the shell writes it, and only a system with code page 936
// brings a Chinese path through (the suite runs under 936 as well as under Wine's default 1252).
// The strings (description, working directory, arguments) are Unicode on Windows and come
// through whatever the code page.
#ifdef _WIN32
inline bool TargetReadsBack(const std::string& shown_target) {
  for (char c : shown_target) {
    if ((c & 0x80) != 0) return GetACP() == 936;
  }
  return true;
}
#else
inline bool TargetReadsBack(const std::string&) {
  return true;
}
#endif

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

/*
 * Writes the status to a draft beside the target, named with an added ".new", and renames it over
 * the target. A failure is reported on stderr, and the previous status stays.
 */
#include "status_file.h"

#include <fstream>
#include <iostream>
#include <system_error>

namespace powercut {

void StatusFile::Write(std::uint64_t changes, bool on) const {
  auto draft = path_;
  draft += ".new";
  {
    // The inner block closes the draft before it is renamed.
    std::ofstream out(draft, std::ios::trunc);
    out << "ops " << changes << "\nstate " << (on ? "on" : "off") << '\n';
    if (!out.flush()) {
      std::cerr << "powercut-fs: can't write " << draft << '\n';
      return;
    }
  }
  std::error_code error;
  std::filesystem::rename(draft, path_, error);
  if (error) std::cerr << "powercut-fs: can't replace " << path_ << ": " << error.message() << '\n';
}

}  // namespace powercut

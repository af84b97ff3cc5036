/*
 * Builds the names of temporary files made beside the ones they replace, reads the process number
 * back out of such a name, and remembers which folders were swept. Building and parsing share the
 * prefix, suffix and digits, so they must change together. The swept folders are one process-wide
 * set under one mutex.
 */
#include "platform/common/leftovers.h"

#include <atomic>
#include <mutex>
#include <set>

namespace platform {
namespace {

constexpr std::string_view kPrefix = "~vm";
constexpr std::string_view kSuffix = ".new";

// Digits come out lowest first and are pushed in reverse: 26 becomes "1a", and 0 still gets one
// digit.
void AppendHex(std::string& text, unsigned long value) {
  char digits[16];
  int count = 0;
  do {
    digits[count++] = "0123456789abcdef"[value % 16];
    value /= 16;
  } while (value != 0);
  while (count > 0) text.push_back(digits[--count]);
}

// A run of 1 to 8 lowercase hexadecimal digits, as AppendHex writes them.
std::optional<unsigned long> Hex(std::string_view digits) {
  // Eight digits fill 32 bits, so the value can't overflow.
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  unsigned long value = 0;
  for (const char c : digits) {
    const auto at = std::string_view("0123456789abcdef").find(c);
    if (at == std::string_view::npos) return std::nullopt;
    value = value * 16 + at;
  }
  return value;
}

}  // namespace

std::string NewFileName(unsigned long process, unsigned number) {
  std::string name(kPrefix);
  AppendHex(name, process);
  name.push_back('-');
  AppendHex(name, number);
  name += kSuffix;
  return name;
}

std::string NextNewFileName(unsigned long process) {
  static std::atomic<unsigned> names_made{0};
  return NewFileName(process, names_made.fetch_add(1));
}

std::optional<unsigned long> MakerOfNewFile(std::string_view name) {
  if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return std::nullopt;
  // Prefix and suffix can't overlap, so this length never wraps: "~vm1a-3.new" leaves "1a-3",
  // process 26.
  name = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  const std::size_t dash = name.find('-');
  if (dash == std::string_view::npos || !Hex(name.substr(dash + 1))) return std::nullopt;
  return Hex(name.substr(0, dash));
}

namespace {

struct Swept {
  std::mutex mutex;
  std::set<std::string> folders;
};

Swept& SweptFolders() {
  static Swept swept;
  return swept;
}

}  // namespace

void SweepOnce(const std::string& folder, bool again, const std::function<void()>& sweep) {
  Swept& swept = SweptFolders();
  const std::lock_guard lock(swept.mutex);
  // The insert comes first, so `again` marks the folder too. `sweep` runs under the non-recursive
  // mutex and must not call SweepOnce or ForgetSweeps.
  if (swept.folders.insert(folder).second || again) sweep();
}

void ForgetSweeps() {
  Swept& swept = SweptFolders();
  const std::lock_guard lock(swept.mutex);
  swept.folders.clear();
}

}  // namespace platform

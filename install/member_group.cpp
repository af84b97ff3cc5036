#include "install/member_group.h"

#include <algorithm>
#include <utility>

#include "install/inflate_ahead.h"
#include "install/path_text.h"

namespace {

char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Letters are compared without their case, as Windows names them; elsewhere a name merely alike
// only places a group a little early. Every 0x5C byte counts as a separator, a GBK second byte's
// too, which again can only place a group early.
std::string ComparedName(std::string_view path) {
  std::string name(path);
  for (char& c : name) c = IsSeparator(c) ? '/' : AsciiLower(c);
  return name;
}

}  // namespace

void HeldNames::Add(std::string_view path) {
  names_.insert(ComparedName(path));
}

void HeldNames::Remove(std::string_view path) {
  const auto found = names_.find(ComparedName(path));
  if (found != names_.end()) names_.erase(found);
}

bool HeldNames::Blocks(std::string_view path) const {
  if (names_.empty()) return false;
  const std::string name = ComparedName(path);
  const std::string_view whole(name);
  for (std::size_t at = whole.find('/'); at != std::string_view::npos;
       at = whole.find('/', at + 1)) {
    if (names_.contains(whole.substr(0, at))) return true;
  }
  return names_.contains(whole);
}

bool MemberGroup::Add(platform::NewFile file, std::string_view path, std::uint64_t size) {
  file.SetAttributesOnceNamed(platform::kAttributeNormal);  // every installed file ends normal
  files_.push_back(std::move(file));
  held_names_.Add(path);
  bytes_ += size;
  return (files_.size() < kMaxFiles && bytes_ < kMaxBytes) || Place();
}

bool MemberGroup::Place() {
  std::size_t placed = 0;
  const bool whole = platform::PlaceTogether(files_, &placed);
  files_.clear();
  held_names_.Clear();
  bytes_ = 0;
  return whole;
}

// An empty file replaces nothing while it is written and adds nothing to a run's bytes; leaving
// it out of the run only lets the run hold more files than a group can.
void OverlapOfGroups::Add(std::uint64_t size, std::uint64_t replaced) {
  if (size == 0) return;
  run_.push_back({size, replaced});
  run_size_ += size;
  run_replaced_ += replaced;
  constexpr std::size_t kMaxFiles = MemberGroup::kMaxFiles + InflateAhead::kSlots;
  constexpr std::uint64_t kMaxBytes = MemberGroup::kMaxBytes + InflateAhead::kAheadBytes;
  while (run_.size() > kMaxFiles || run_size_ - size >= kMaxBytes) {
    run_size_ -= run_.front().size;
    run_replaced_ -= run_.front().replaced;
    run_.pop_front();
  }
  largest_ = std::max(largest_, run_replaced_);
}

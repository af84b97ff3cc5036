#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/files.h"

// Paths held for files still to take their names, compared as Windows names them (ASCII letters
// in either case, either separator): a path is blocked when it, or a folder above it, is held,
// found in one look for each level.
class HeldNames {
 public:
  void Add(std::string_view path);
  // Takes back one Add of `path`.
  void Remove(std::string_view path);
  void Clear() { names_.clear(); }
  void Reserve(std::size_t count) { names_.reserve(count); }
  bool Blocks(std::string_view path) const;

 private:
  // Hashes a std::string and a std::string_view alike, so that a folder above a path is looked
  // up without a copy of its name.
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const {
      return std::hash<std::string_view>{}(name);
    }
  };
  std::unordered_multiset<std::string, NameHash, std::equal_to<>> names_;
};

// Members written whole beside their names and placed together (platform::PlaceTogether), so that
// an installation of many small files pays a few flushes for each group instead of one for each
// file. A group is placed once it holds kMaxFiles files or kMaxBytes bytes, and whenever the next
// step needs it placed first. Until it is placed, the files it replaces keep their room: that is
// the room a reinstallation needs beyond what it adds (OverlapOfGroups).
class MemberGroup {
 public:
  static constexpr std::size_t kMaxFiles = 128;
  static constexpr std::uint64_t kMaxBytes = 32ull * 1024 * 1024;

  MemberGroup() { held_names_.Reserve(kMaxFiles); }
  MemberGroup(const MemberGroup&) = delete;
  MemberGroup& operator=(const MemberGroup&) = delete;

  // Takes a member's file, written whole, that is to stand at `path`; places the group when it is
  // full. False when that placing failed.
  bool Add(platform::NewFile file, std::string_view path, std::uint64_t size);
  // Places every file held, in the order they came, and gives each its normal attributes. False
  // when one could not be placed: those before it stand at their names, the rest were removed.
  bool Place();
  // Whether a file held will take `path` or a folder above it: a folder made there first would
  // stand in its way, and a member named like it must come after it.
  bool Blocks(std::string_view path) const { return held_names_.Blocks(path); }

 private:
  std::vector<platform::NewFile> files_;
  HeldNames held_names_;
  std::uint64_t bytes_ = 0;
};

// The most room that files replaced by one group can hold at once, from the file members' sizes
// and the room of the files they replace, in archive order: a group's files, and those written
// ahead of it (InflateAhead), are written beside the files they replace, which free their room
// only when the group is placed. However the members fall into groups (a group placed early moves
// every later boundary), the files beside their names at once are a run of consecutive members of
// at most kMaxFiles + InflateAhead::kSlots files whose sizes before the last add up to less than
// kMaxBytes + InflateAhead::kAheadBytes; this is the most that any such run replaces, so at most
// 64 MiB plus the largest replaced file.
class OverlapOfGroups {
 public:
  void Add(std::uint64_t size, std::uint64_t replaced);
  std::uint64_t Largest() const { return largest_; }

 private:
  struct Member {
    std::uint64_t size;
    std::uint64_t replaced;
  };
  std::deque<Member> run_;  // the longest run that ends with the latest member
  std::uint64_t run_size_ = 0;
  std::uint64_t run_replaced_ = 0;
  std::uint64_t largest_ = 0;
};

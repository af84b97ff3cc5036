#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "install/archive_reader.h"
#include "install/whole_member.h"
#include "platform/file_time.h"
#include "platform/files.h"

// Members inflated whole ahead of their writing, on the cores the machine has to spare, and
// handed back in the order they came: the archive's. A member given a path is also written there
// by its helper, beside its name (platform::CreateAlways), to take the name only when the
// extraction's thread places it; one that is never placed is removed with its NewFile. A member
// nobody has begun when it is wanted is inflated by the thread that wants it, so the order of what
// is decided never depends on the threads, and a machine of one core inflates everything on the
// extraction's own thread. At most kSlots members, and kAheadBytes of their bytes, are ahead at
// once; between members a slot keeps up to kKeptRoom of room, so that small members cost no
// allocation.
class InflateAhead {
 public:
  static constexpr std::size_t kSlots = 32;
  static constexpr std::uint64_t kAheadBytes = 32ull * 1024 * 1024;
  static constexpr std::size_t kKeptRoom = 1024 * 1024;
  // A helper is woken only once this much waits unbegun: waking a thread costs more than
  // inflating a small member (on a virtual machine, tens of microseconds), so small members go
  // in batches, and the extraction's thread inflates whatever nobody has begun when it needs it.
  static constexpr std::uint64_t kWakeBytes = 512 * 1024;
  static constexpr std::uint64_t kWakeMembers = 16;

  struct Member {
    MemberInfo info;
    std::vector<unsigned char> compressed;                // filled before Submit
    bool read = false;                                    // whether all of it could be read
    std::vector<unsigned char> room;                      // what a deflated member is inflated into
    std::optional<std::span<const unsigned char>> bytes;  // the member, when it proved intact
    // To write it ahead: where, with what attributes and times (empty: it isn't written ahead).
    std::string path;
    std::uint32_t attributes = 0;
    platform::FileTimes times{};
    platform::NewFile file;  // written ahead whole, when `written`
    bool written = false;
  };

  InflateAhead();
  ~InflateAhead();  // the helpers stop between members, leaving the rest uninflated, and end
  InflateAhead(const InflateAhead&) = delete;
  InflateAhead& operator=(const InflateAhead&) = delete;

  bool IsEmpty() const noexcept { return submitted_ == taken_; }
  // Whether a member of `info`'s sizes must wait until the oldest is taken.
  bool IsFull(const MemberInfo& info) const noexcept;
  // The member to fill next; valid until Submit.
  Member& Next() noexcept { return slots_[submitted_ % kSlots]; }
  void Submit();
  // The oldest member submitted, inflated (or proved damaged); valid until Release.
  Member& Oldest();
  void Release();

 private:
  static std::uint64_t Bytes(const MemberInfo& info) noexcept {
    return info.compressed_size + info.uncompressed_size;
  }
  void Help();
  // Begins the oldest member nobody has begun; under mutex_.
  Member& Begin();
  static void Inflate(Member& member, WholeInflater& inflater);

  std::vector<Member> slots_;
  std::vector<char> inflated_;  // for each slot; under mutex_
  // Written by the extraction's thread alone, under mutex_ where a helper reads it.
  std::uint64_t submitted_ = 0;
  std::uint64_t started_ = 0;        // the members before it have been begun; under mutex_
  std::uint64_t unbegun_bytes_ = 0;  // under mutex_
  unsigned idle_helpers_ = 0;        // under mutex_
  bool stopping_ = false;            // under mutex_
  std::uint64_t taken_ = 0;
  std::uint64_t bytes_ahead_ = 0;
  unsigned helpers_wanted_;
  WholeInflater inflater_;  // the extraction's own thread's
  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable finished_;
  std::vector<std::thread> helpers_;
};

#include "install/inflate_ahead.h"

#include <algorithm>
#include <system_error>

#include "platform/threads.h"

namespace {

// The cores beyond the extraction's own, at most three: the writing of the files on that thread
// is what the helpers keep ahead of, and three keep ahead of it with room to spare.
unsigned HelpersWanted() {
  const unsigned cores = platform::UsableProcessors();
  return cores <= 1 ? 0 : std::min(cores - 1, 3u);
}

}  // namespace

InflateAhead::InflateAhead()
    : slots_(kSlots), inflated_(kSlots, 0), helpers_wanted_(HelpersWanted()) {}

InflateAhead::~InflateAhead() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_.notify_all();
  for (std::thread& helper : helpers_) helper.join();
}

bool InflateAhead::IsFull(const MemberInfo& info) const noexcept {
  if (IsEmpty()) return false;
  return submitted_ - taken_ == kSlots || bytes_ahead_ + Bytes(info) > kAheadBytes;
}

void InflateAhead::Submit() {
  const std::uint64_t bytes = Bytes(slots_[submitted_ % kSlots].info);
  bytes_ahead_ += bytes;
  bool wake = false;
  bool start = false;
  {
    std::lock_guard lock(mutex_);
    ++submitted_;
    unbegun_bytes_ += bytes;
    if (unbegun_bytes_ >= kWakeBytes || submitted_ - started_ >= kWakeMembers) {
      wake = idle_helpers_ > 0;
      // Helpers come into being only when there is work for one: an archive of a few members,
      // or of small ones whose writing the extraction's thread keeps up with, starts none.
      start = !wake && helpers_.size() < helpers_wanted_;
    }
  }
  if (start) {
    try {
      helpers_.emplace_back([this] { Help(); });
    } catch (const std::system_error&) {
      helpers_wanted_ = static_cast<unsigned>(helpers_.size());  // what can't start isn't needed
    }
  }
  if (wake) work_.notify_one();
}

InflateAhead::Member& InflateAhead::Begin() {
  Member& member = slots_[started_++ % kSlots];
  unbegun_bytes_ -= Bytes(member.info);
  return member;
}

void InflateAhead::Inflate(Member& member, WholeInflater& inflater) {
  member.bytes =
      member.read ? inflater.Inflate(member.info, member.compressed, member.room) : std::nullopt;
  member.written = false;
  if (!member.bytes || member.path.empty()) return;
  member.file = platform::CreateAlways(member.path.c_str(), member.attributes);
  if (!member.file.IsOpen() || !member.file.Write(member.bytes->data(), member.bytes->size())) {
    member.file = platform::NewFile();  // removed: it never takes the name
    return;
  }
  if (member.file.IsDiskFile()) member.file.SetTimes(member.times);
  member.written = true;
}

void InflateAhead::Help() {
  WholeInflater inflater;
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_helpers_;
    work_.wait(lock, [this] { return stopping_ || started_ < submitted_; });
    --idle_helpers_;
    if (stopping_) return;
    // Everything waiting is inflated before the helper sleeps again.
    while (started_ < submitted_ && !stopping_) {
      const std::uint64_t index = started_;
      Member& member = Begin();
      lock.unlock();
      Inflate(member, inflater);
      lock.lock();
      inflated_[index % kSlots] = 1;
      finished_.notify_all();
    }
  }
}

InflateAhead::Member& InflateAhead::Oldest() {
  const std::size_t slot = taken_ % kSlots;
  std::unique_lock lock(mutex_);
  if (started_ == taken_) {  // nobody has begun it
    Member& member = Begin();
    lock.unlock();
    Inflate(member, inflater_);
    lock.lock();
    inflated_[slot] = 1;
  }
  finished_.wait(lock, [&] { return inflated_[slot] != 0; });
  return slots_[slot];
}

void InflateAhead::Release() {
  Member& member = slots_[taken_ % kSlots];
  bytes_ahead_ -= Bytes(member.info);
  member.bytes.reset();
  member.file = platform::NewFile();  // one never placed is removed
  member.path.clear();
  if (member.compressed.capacity() > kKeptRoom)
    std::vector<unsigned char>().swap(member.compressed);
  if (member.room.capacity() > kKeptRoom) std::vector<unsigned char>().swap(member.room);
  std::lock_guard lock(mutex_);
  inflated_[taken_ % kSlots] = 0;
  ++taken_;
}

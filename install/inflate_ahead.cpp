#include "install/inflate_ahead.h"

#include <algorithm>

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

bool InflateAhead::IsFull(const MemberInfo& info) const noexcept {
  if (IsEmpty()) return false;
  return submitted_ - taken_ == kSlots || bytes_ahead_ + Bytes(info) > kAheadBytes;
}

void InflateAhead::Submit() {
  bytes_ahead_ += Bytes(slots_[submitted_ % kSlots].info);
  {
    std::lock_guard lock(mutex_);
    ++submitted_;
  }
  // A helper is started only once a member waits behind another: an archive of one member, or
  // one whose writing keeps up, starts none.
  if (helpers_.size() < helpers_wanted_ && submitted_ - taken_ > 1) {
    helpers_.emplace_back([this](std::stop_token stop) { Help(stop); });
  }
  work_.notify_one();
}

void InflateAhead::Inflate(Member& member, WholeInflater& inflater) {
  member.bytes =
      member.read ? inflater.Inflate(member.info, member.compressed, member.room) : std::nullopt;
}

void InflateAhead::Help(std::stop_token stop) {
  WholeInflater inflater;
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!work_.wait(lock, stop, [this] { return started_ < submitted_; }) ||
        stop.stop_requested()) {
      return;
    }
    const std::uint64_t index = started_++;
    lock.unlock();
    Inflate(slots_[index % kSlots], inflater);
    lock.lock();
    inflated_[index % kSlots] = 1;
    finished_.notify_all();
  }
}

InflateAhead::Member& InflateAhead::Oldest() {
  const std::size_t slot = taken_ % kSlots;
  std::unique_lock lock(mutex_);
  if (started_ == taken_) {  // nobody has begun it
    ++started_;
    lock.unlock();
    Inflate(slots_[slot], inflater_);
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
  if (member.compressed.capacity() > kKeptRoom)
    std::vector<unsigned char>().swap(member.compressed);
  if (member.room.capacity() > kKeptRoom) std::vector<unsigned char>().swap(member.room);
  std::lock_guard lock(mutex_);
  inflated_[taken_ % kSlots] = 0;
  ++taken_;
}

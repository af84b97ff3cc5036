#pragma once

#include <cstdint>
#include <span>

#include "platform/file_time.h"

// The times a member's file gets: the MS-DOS date and time of its central record (high half the
// date, low half the time), taken as UTC, for all three; then the first Info-ZIP extended
// timestamp block ("UT") of its local extra field, where there is one, gives the times it holds.
// A date that doesn't convert leaves the times unset.
platform::FileTimes MemberTimes(std::uint32_t dos_date_time,
                                std::span<const unsigned char> local_extra);

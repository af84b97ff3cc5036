#pragma once

#include <cstdint>

#include "common/text.h"

// Whether the volume that will hold `folder` has room for `bytes` more. The folder need not exist
// yet: the nearest folder above it that exists stands for its volume. When the system can't tell,
// the answer is yes, and a write that doesn't fit fails on its own.
bool HasRoomFor(TextPiece folder, std::uint64_t bytes);

#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "common/text.h"

// What one step of an installation adds to the volume of a folder.
struct RoomNeed {
  TextPiece folder;
  std::uint64_t bytes = 0;
};

// Whether the volumes that will hold the folders have room for what the steps add. Needs whose
// folders are on one volume add up: an archive and the members unpacked from it must fit
// together. A folder need not exist yet: the nearest folder above it that exists stands for its
// volume. When the system can't tell a volume's free room, the answer for it is yes, and a write
// that doesn't fit fails on its own; when it can't tell which volume holds a folder, that need
// counts alone.
bool HasRoomFor(std::initializer_list<RoomNeed> needs);

// The bytes that writing a file of `size` bytes at `path` adds to its volume. A file already there
// is removed just before the new one is written, so the room it takes counts as free.
std::uint64_t GrowthOfReplacing(std::string_view path, std::uint64_t size);

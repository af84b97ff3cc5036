#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "common/text.h"

// What one step of an installation adds to the volume of a folder.
struct RoomNeed {
  TextPiece folder;
  std::uint64_t bytes = 0;
  // What the step needs for a moment beyond `bytes`: a new file is written whole beside the one
  // it replaces, which frees its room only when the new one takes its place.
  std::uint64_t overlap = 0;
};

// Whether the volumes that will hold the folders have room for what the steps add. Needs whose
// folders are on one volume add up: an archive and the members unpacked from it must fit
// together, with the largest overlap of their steps (files are replaced one at a time). A folder
// need not exist yet: the nearest folder above it that exists stands for its
// volume. When the system can't tell a volume's free room, the answer for it is yes, and a write
// that doesn't fit fails on its own; when it can't tell which volume holds a folder, that need
// counts alone.
bool HasRoomFor(std::initializer_list<RoomNeed> needs);

// The bytes that writing a file of `size` bytes at `path` adds to its volume once it has taken its
// place: the room of a file already there is then free again.
std::uint64_t GrowthOfReplacing(std::string_view path, std::uint64_t size);

// The bytes the volume needs beyond that growth while the new file is written beside the old one.
std::uint64_t OverlapOfReplacing(std::string_view path, std::uint64_t size);

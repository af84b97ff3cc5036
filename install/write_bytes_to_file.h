#pragma once

#include <initializer_list>

#include "common/byte_block.h"
#include "common/text.h"

// Writes the blocks' bytes, in order and without their heads, to the file `file_name`, which is
// created or else replaced, whole: the new file is written beside the name, flushed, and only then
// takes its place. Returns 1 when every block was written and the file stands at its name, 0
// otherwise: at once for an empty name (nothing is touched), when the file can't be made, or when
// a write or the placing fails; then the name keeps what it had.
int WriteBytesToFile(TextPiece file_name, std::initializer_list<ByteBlockView> blocks);

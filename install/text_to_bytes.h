#pragma once

#include "common/byte_block.h"
#include "common/text.h"

// A new block holding the text's bytes without the terminating NUL, or null for an empty text.
ByteBlock TextToBytes(TextPiece text);

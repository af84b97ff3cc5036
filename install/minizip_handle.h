#pragma once

#include <unzip.h>

// The reader keeps minizip's handle as a plain pointer, so that its header needs no minizip.
inline unzFile MinizipHandle(void* handle) {
  return static_cast<unzFile>(handle);
}

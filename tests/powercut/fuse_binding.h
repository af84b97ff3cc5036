#pragma once

#define FUSE_USE_VERSION 31
#include <fuse.h>

namespace powercut {

// The FUSE operations over the Machine that fuse_main is given as its user data.
const fuse_operations& PowerCutOperations();

}  // namespace powercut

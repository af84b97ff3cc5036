#pragma once

#include "platform/picture/picture.h"

namespace platform {

// The picture stretched to `width` × `height`: each new pixel is the average of the part of the
// picture it covers, weighted by how much of each old pixel lies inside it. A picture that is
// already that size comes back unchanged; an empty size gives an empty picture.
Picture StretchPicture(const Picture& picture, int width, int height);

}  // namespace platform

#include "platform/qt/window_placement.h"

#include <algorithm>

namespace platform::qt {
namespace {

// The nearest start in [low, low + room - length]: unchanged when it is inside already, low when
// the length exceeds the room.
int KeepInside(int start, int length, int low, int room) {
  return std::max(low, std::min(start, low + room - length));
}

}  // namespace

QPoint MainWindowPosition(QRect screen, QRect available, QSize outer) {
  const QPoint centred(screen.x() + (screen.width() - outer.width()) / 2,
                       screen.y() + (screen.height() - outer.height()) / 2);
  return {KeepInside(centred.x(), outer.width(), available.x(), available.width()),
          KeepInside(centred.y(), outer.height(), available.y(), available.height())};
}

}  // namespace platform::qt

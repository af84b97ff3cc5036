#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where the main window goes on the screen.
namespace platform::qt {

// The main window's top-left corner for its outer size: centred on the whole screen, with integer
// division. Where that would put part of it outside the screen's available area (a small screen,
// a large scale), it is moved, not resized, as little as keeps it inside; a window larger than
// that area starts at its top-left corner, so the title bar can always be reached and dragged.
QPoint MainWindowPosition(QRect screen, QRect available, QSize outer);

}  // namespace platform::qt

/*
 * Filters key presses on their way through the application: returning true ends the delivery,
 * returning false lets the widget have the key.
 */
#include "platform/qt/key_filter.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

#include "platform/qt/loaded_window.h"

namespace platform::qt {

bool KeyFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
  LoadedWindow* window = CurrentWindow();
  if (window == nullptr || window->state.destroyed || window->window == nullptr) return false;
  // A dialog is its own top-level window even when it has an owner, so the save dialog keeps its
  // usual Enter and Esc.
  if (static_cast<QWidget*>(watched)->window() != window->window.get()) return false;

  switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (const ControlState* button = window->state.DefaultButtonOfCurrentPage()) {
        auto* push_button = qobject_cast<QPushButton*>(window->Widget(*button));
        if (push_button != nullptr && push_button->isVisible() && push_button->isEnabled()) {
          push_button->click();
        }
      }
      // Enter is consumed even when no button could be pressed, so a focused button that isn't the
      // default doesn't react to it.
      return true;
    case Qt::Key_Escape:
      window->window->close();
      return true;
    case Qt::Key_F1:
      return true;
    default:
      return false;
  }
}

}  // namespace platform::qt

#pragma once

#include <QObject>

namespace platform::qt {

// The window's keyboard pre-handling, before the focused control sees a key: Enter presses the
// default button of the page shown, Esc closes the window, F1 does nothing. Tab is left to the
// toolkit, which moves the focus to the next shown and enabled control that takes it.
class KeyFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace platform::qt

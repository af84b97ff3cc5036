// The widgets of the loaded window as the shared property access drives them.
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

#include "platform/qt/gbk_strings.h"
#include "platform/qt/loaded_window.h"
#include "platform/qt/widgets.h"
#include "platform/window.h"

namespace platform::qt {
namespace {

bool TakesTheFocusNow(const QWidget& widget, const QWidget& top) {
  return (widget.focusPolicy() & Qt::TabFocus) != 0 && widget.isVisibleTo(&top) &&
         widget.isEnabled();
}

// The focus stays where it is while the control holding it can still take it. When the page shown
// has no control that takes the focus (the installing and finished pages), hiding or disabling the
// control that had it leaves nothing focused, and a keyboard user would have to press Tab before
// Space could press the window's own button: the first control that Tab reaches takes it instead.
void KeepSomethingFocused(QWidget& top) {
  if (const QWidget* focused = top.focusWidget();
      focused != nullptr && TakesTheFocusNow(*focused, top)) {
    return;
  }
  for (QWidget* next = top.nextInFocusChain(); next != &top; next = next->nextInFocusChain()) {
    if (TakesTheFocusNow(*next, top)) {
      next->setFocus(Qt::TabFocusReason);
      return;
    }
  }
}

}  // namespace

void QtControls::ApplyGeometry(const ControlState& control) {
  if (QWidget* widget = window_.Widget(control)) {
    widget->setGeometry(control.left, control.top, control.width, control.height);
  }
}

void QtControls::ApplyVisibility(const ControlState& control) {
  if (QWidget* widget = window_.Widget(control))
    widget->setVisible(window_.state.ShouldShow(control));
}

void QtControls::ApplyDisabled(const ControlState& control) {
  if (QWidget* widget = window_.Widget(control)) {
    widget->setEnabled(!control.disabled);
    widget->repaint();
  }
}

void QtControls::PageShown() {
  if (window_.window != nullptr) KeepSomethingFocused(*window_.window);
  if (const ControlState* panel = window_.state.Panel()) {
    if (QWidget* widget = window_.Widget(*panel)) widget->repaint();
  }
}

int QtControls::ReadOwnInteger(const ControlState& control, int index) {
  if (control.description->type == ControlType::kProgressBar && index == kProgressBarPosition) {
    return static_cast<QProgressBar*>(window_.Widget(control))->value();
  }
  return 0;
}

std::string QtControls::ReadOwnText(const ControlState& control, int index) {
  const ControlType type = control.description->type;
  QWidget* widget = window_.Widget(control);
  if (type == ControlType::kEditBox && index == kEditBoxText) {
    return ToGbk(static_cast<QLineEdit*>(widget)->text());
  }
  if (type == ControlType::kButton && index == kButtonCaption) {
    return ToGbk(static_cast<QPushButton*>(widget)->text());
  }
  if (type == ControlType::kLabel && index == kLabelCaption) {
    return ToGbk(static_cast<LabelWidget*>(widget)->Caption());
  }
  return {};
}

void QtControls::WriteOwnInteger(const ControlState& control, int index, int value) {
  if (control.description->type == ControlType::kProgressBar && index == kProgressBarPosition) {
    auto* bar = static_cast<QProgressBar*>(window_.Widget(control));
    bar->setValue(std::clamp(std::clamp(value, 0, 32767), bar->minimum(), bar->maximum()));
    bar->repaint();
  }
}

void QtControls::WriteOwnText(const ControlState& control, int index, const std::string& value) {
  const ControlType type = control.description->type;
  QWidget* widget = window_.Widget(control);
  if (type == ControlType::kEditBox && index == kEditBoxText) {
    static_cast<QLineEdit*>(widget)->setText(FromGbk(value));
  } else if (type == ControlType::kButton && index == kButtonCaption) {
    static_cast<QPushButton*>(widget)->setText(FromGbk(value));
  } else if (type == ControlType::kLabel && index == kLabelCaption) {
    static_cast<LabelWidget*>(widget)->SetCaption(FromGbk(value));
  } else {
    return;
  }
  widget->repaint();
}

}  // namespace platform::qt

#include "platform/qt/loaded_window.h"

#include <QPushButton>

#include <algorithm>

namespace platform::qt {
namespace {

std::atomic<bool> window_closed{false};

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

ControlState* LoadedWindow::Find(std::uint32_t control_id) {
  for (ControlState& control : controls) {
    if (control.description->id == control_id) return &control;
  }
  return nullptr;
}

ControlState* LoadedWindow::Panel() {
  for (ControlState& control : controls) {
    if (control.description->type == ControlType::kTabPanel) return &control;
  }
  return nullptr;
}

ControlState* LoadedWindow::DefaultButtonOfCurrentPage() {
  for (ControlState& control : controls) {
    const ControlDescription& description = *control.description;
    if (description.type == ControlType::kButton && description.default_button &&
        description.page == current_page) {
      return &control;
    }
  }
  return nullptr;
}

bool WindowClosed() noexcept {
  return window_closed.load();
}

void MarkWindowClosed() noexcept {
  window_closed.store(true);
}

void MarkWindowOpen() noexcept {
  window_closed.store(false);
}

void ApplyVisibility(LoadedWindow& window, ControlState& control) {
  if (control.widget == nullptr || window.destroyed) return;
  const int page = control.description->page;
  const bool on_shown_page = page == kOnWindow || page == window.current_page;
  control.widget->setVisible(control.visible && on_shown_page);
}

void ShowPage(LoadedWindow& window, int page) {
  window.current_page = std::clamp(page, 0, window.page_count - 1);
  if (window.destroyed) return;
  // The new page's controls are shown before the others are hidden: a focused control that is
  // hidden hands the focus on to the next one shown, which is then on the new page rather than
  // the Cancel button, where a typed space would end the program.
  for (ControlState& control : window.controls) {
    if (control.description->page == window.current_page) ApplyVisibility(window, control);
  }
  for (ControlState& control : window.controls) {
    const int control_page = control.description->page;
    if (control_page != kOnWindow && control_page != window.current_page) {
      ApplyVisibility(window, control);
    }
  }
  if (window.window != nullptr) KeepSomethingFocused(*window.window);
}

}  // namespace platform::qt

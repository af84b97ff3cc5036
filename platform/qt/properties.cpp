#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <type_traits>

#include "platform/fatal_error.h"
#include "platform/qt/gbk_strings.h"
#include "platform/qt/loaded_window.h"
#include "platform/qt/widgets.h"
#include "platform/qt/window_thread.h"
#include "platform/window.h"

namespace platform::qt {
namespace {

std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

// The fatal error of a property access: names the error, the window and the control.
[[noreturn]] void AccessFailed(const char* what_utf8, std::uint32_t window_id,
                               std::uint32_t control_id, int index, const char* control_name) {
  std::string message = Utf8AsGbk(std::string("致命错误：") + what_utf8 + "\n窗口：");
  LoadedWindow* window = CurrentWindow();
  if (window != nullptr && window->description->id == window_id) {
    message += window->description->name;
    message += " ";
  }
  message += "(" + Hex(window_id) + ")" + Utf8AsGbk("\n控件：");
  if (control_name != nullptr) message += std::string(control_name) + " ";
  message += "(" + Hex(control_id) + ")" + Utf8AsGbk("\n属性：") + std::to_string(index);
  FatalError(message);
}

LoadedWindow& RequireWindow(std::uint32_t window_id, std::uint32_t control_id, int index) {
  LoadedWindow* window = CurrentWindow();
  if (window == nullptr || window->description->id != window_id) {
    AccessFailed("没有这个窗口", window_id, control_id, index, nullptr);
  }
  return *window;
}

ControlState& RequireControl(LoadedWindow& window, std::uint32_t control_id, int index) {
  ControlState* control = window.Find(control_id);
  if (control == nullptr) {
    AccessFailed("窗口中没有这个控件", window.description->id, control_id, index, nullptr);
  }
  return *control;
}

// A type's own property (index 8 up) needs the live control; the common ones (0 to 7) only read
// or record the stored value once the window has been destroyed.
bool OwnPropertyReachable(LoadedWindow& window, ControlState& control, int index,
                          bool from_other_thread) {
  if (index < 8 || !window.destroyed) return true;
  if (from_other_thread) return false;  // the process is ending; the change no longer matters
  AccessFailed("窗口已被销毁", window.description->id, control.description->id, index,
               control.description->name);
}

int ReadInteger(ControlState& control, LoadedWindow& window, int index) {
  const ControlType type = control.description->type;
  switch (index) {
    case kPropertyLeft:
      return control.left;
    case kPropertyTop:
      return control.top;
    case kPropertyWidth:
      return control.width;
    case kPropertyHeight:
      return control.height;
    case kPropertyVisible:
      return control.visible ? 1 : 0;
    case kPropertyDisabled:
      return control.disabled ? 1 : 0;
    case kPropertyMousePointer:
      return control.mouse_pointer;
    default:
      break;
  }
  if (type == ControlType::kTabPanel && index == kTabPanelCurrentPage) return window.current_page;
  if (type == ControlType::kProgressBar && index == kProgressBarPosition) {
    return static_cast<QProgressBar*>(control.widget.data())->value();
  }
  return 0;
}

std::string ReadText(ControlState& control, int index) {
  const ControlType type = control.description->type;
  if (index == kPropertyTag) return control.tag;
  if (type == ControlType::kEditBox && index == kEditBoxText) {
    return ToGbk(static_cast<QLineEdit*>(control.widget.data())->text());
  }
  if (type == ControlType::kButton && index == kButtonCaption) {
    return ToGbk(static_cast<QPushButton*>(control.widget.data())->text());
  }
  if (type == ControlType::kLabel && index == kLabelCaption) {
    return ToGbk(static_cast<LabelWidget*>(control.widget.data())->Caption());
  }
  if (type == ControlType::kCommonDialog && index == kDialogFileName) {
    return control.dialog_file_name;
  }
  return {};
}

void ApplyGeometry(LoadedWindow& window, ControlState& control) {
  if (control.widget != nullptr && !window.destroyed) {
    control.widget->setGeometry(control.left, control.top, control.width, control.height);
  }
}

void WriteInteger(ControlState& control, LoadedWindow& window, int index, int value) {
  const ControlType type = control.description->type;
  switch (index) {
    case kPropertyLeft:
      control.left = value;
      return ApplyGeometry(window, control);
    case kPropertyTop:
      control.top = value;
      return ApplyGeometry(window, control);
    case kPropertyWidth:
      control.width = value;
      return ApplyGeometry(window, control);
    case kPropertyHeight:
      control.height = value;
      return ApplyGeometry(window, control);
    case kPropertyVisible:
      control.visible = value != 0;
      return ApplyVisibility(window, control);
    case kPropertyDisabled:
      control.disabled = value != 0;
      if (control.widget != nullptr && !window.destroyed) {
        control.widget->setEnabled(!control.disabled);
        control.widget->repaint();
      }
      return;
    case kPropertyMousePointer:
      control.mouse_pointer = value;
      return;
    default:
      break;
  }
  if (type == ControlType::kTabPanel && index == kTabPanelCurrentPage) {
    ShowPage(window, value);
    if (ControlState* panel = window.Panel(); panel != nullptr && panel->widget != nullptr) {
      panel->widget->repaint();
    }
  } else if (type == ControlType::kProgressBar && index == kProgressBarPosition) {
    auto* bar = static_cast<QProgressBar*>(control.widget.data());
    bar->setValue(std::clamp(std::clamp(value, 0, 32767), bar->minimum(), bar->maximum()));
    bar->repaint();
  }
}

void WriteText(ControlState& control, int index, const std::string& value) {
  const ControlType type = control.description->type;
  if (index == kPropertyTag) {
    control.tag = value;
  } else if (type == ControlType::kEditBox && index == kEditBoxText) {
    auto* edit = static_cast<QLineEdit*>(control.widget.data());
    edit->setText(FromGbk(value));
    edit->repaint();
  } else if (type == ControlType::kButton && index == kButtonCaption) {
    auto* button = static_cast<QPushButton*>(control.widget.data());
    button->setText(FromGbk(value));
    button->repaint();
  } else if (type == ControlType::kLabel && index == kLabelCaption) {
    auto* label = static_cast<LabelWidget*>(control.widget.data());
    label->SetCaption(FromGbk(value));
    label->repaint();
  } else if (type == ControlType::kCommonDialog && index == kDialogFileName) {
    control.dialog_file_name = value.substr(0, kDialogNameLimit);
  }
}

}  // namespace

}  // namespace platform::qt

namespace platform {

namespace qt {
namespace {

// One property access on the window thread: the window and the control are looked up (a fatal
// error when either is missing), then `access` runs unless the property is out of reach, in which
// case the access gives the value type's default.
template <typename Access>
auto AccessProperty(std::uint32_t window_id, std::uint32_t control_id, int index, Access access) {
  return OnWindowThread([&](bool from_other_thread) {
    LoadedWindow& window = RequireWindow(window_id, control_id, index);
    ControlState& control = RequireControl(window, control_id, index);
    using Result = std::invoke_result_t<Access, ControlState&, LoadedWindow&>;
    if (!OwnPropertyReachable(window, control, index, from_other_thread)) return Result();
    return access(control, window);
  });
}

}  // namespace
}  // namespace qt

int ReadIntegerProperty(std::uint32_t window_id, std::uint32_t control_id, int index) {
  return qt::AccessProperty(window_id, control_id, index, [index](auto& control, auto& window) {
    return qt::ReadInteger(control, window, index);
  });
}

std::string ReadTextProperty(std::uint32_t window_id, std::uint32_t control_id, int index) {
  return qt::AccessProperty(window_id, control_id, index,
                            [index](auto& control, auto&) { return qt::ReadText(control, index); });
}

void WriteIntegerProperty(std::uint32_t window_id, std::uint32_t control_id, int index, int value) {
  qt::AccessProperty(window_id, control_id, index, [index, value](auto& control, auto& window) {
    qt::WriteInteger(control, window, index, value);
  });
}

void WriteTextProperty(std::uint32_t window_id, std::uint32_t control_id, int index,
                       std::string_view value) {
  const std::string copy(value);  // the caller may release its text at once
  qt::AccessProperty(window_id, control_id, index,
                     [index, &copy](auto& control, auto&) { qt::WriteText(control, index, copy); });
}

}  // namespace platform

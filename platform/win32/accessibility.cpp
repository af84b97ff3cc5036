// The names screen readers read for the window's controls, where a control's own text says too
// little: the name the description gives it, or the caption of the label that names it.
#include "platform/win32/accessibility.h"

#include <oleacc.h>

#include <string>
#include <utility>

#include "platform/win32/accessible_object.h"
#include "platform/win32/wide_text.h"

namespace platform::win32 {
namespace {

// Each control's role, as Windows' own objects for these classes give it, except the two they
// can't know: an owner-drawn static control here is a picture, and the panel is a pane of the
// wizard. Given for every control, since Wine's objects call them all "client".
long RoleOf(ControlType type) {
  switch (type) {
    case ControlType::kPictureBox:
      return ROLE_SYSTEM_GRAPHIC;
    case ControlType::kTabPanel:
      return ROLE_SYSTEM_PANE;
    case ControlType::kButton:
      return ROLE_SYSTEM_PUSHBUTTON;
    case ControlType::kLabel:
      return ROLE_SYSTEM_STATICTEXT;
    case ControlType::kEditBox:
      return ROLE_SYSTEM_TEXT;
    case ControlType::kProgressBar:
      return ROLE_SYSTEM_PROGRESSBAR;
    case ControlType::kZipComponent:
    case ControlType::kCommonDialog:
      break;
  }
  return 0;  // the standard object's
}

}  // namespace

// Controls of pages not yet shown have no window yet; they are named when they are made.
void NameControls(LoadedWindow& window) {
  for (const layer::ControlState& control : window.state.controls) {
    HWND live = window.controls[window.state.IndexOf(control)];
    if (live == nullptr) continue;
    const ControlDescription& description = *control.description;
    AccessibleIdentity identity;
    identity.role = RoleOf(description.type);
    if (description.accessible_name != nullptr) {
      identity.own = GbkToWide(description.accessible_name).value_or(std::wstring());
    } else if (description.labelled_by != 0) {
      if (const layer::ControlState* label = window.state.Find(description.labelled_by)) {
        identity.label = window.controls[window.state.IndexOf(*label)];
        identity.label_caption = GbkToWide(label->text).value_or(std::wstring());
      }
    }
    GiveAccessibleName(live, std::move(identity));
  }
}

void LabelCaptionChanged(LoadedWindow& window, const layer::ControlState& label) {
  for (const layer::ControlState& control : window.state.controls) {
    HWND live = window.controls[window.state.IndexOf(control)];
    if (live != nullptr && control.description->labelled_by == label.description->id) {
      AccessibleNameChanged(live);
    }
  }
}

}  // namespace platform::win32

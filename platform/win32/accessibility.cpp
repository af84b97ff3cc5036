// The names screen readers read for the window's controls, where a control's own text says too
// little: the name the description gives it, or the caption of the label that names it.
#include "platform/win32/accessibility.h"

#include <commctrl.h>
#include <oleacc.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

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

bool TakesTheFocus(ControlType type) {
  return type == ControlType::kButton || type == ControlType::kEditBox ||
         type == ControlType::kProgressBar;  // while the installation runs
}

// Sorts labels[begin, end) by `key`, ties kept in the description's order. A page has a handful
// of labels: an insertion sort, one small function for both keys.
void SortBy(std::vector<const layer::ControlState*>& labels, std::size_t begin, std::size_t end,
            int layer::ControlState::*key) {
  for (std::size_t i = begin + 1; i < end; ++i) {
    const layer::ControlState* moving = labels[i];
    std::size_t at = i;
    for (; at > begin && labels[at - 1]->*key > moving->*key; --at) labels[at] = labels[at - 1];
    labels[at] = moving;
  }
}

// What a reader says after a focused control's name and role: the texts of the labels on the
// page shown, so that a page is heard whole when the focus lands on it, and the result with the
// button that ends the wizard. The label that names the control is its name already. In reading
// order: line by line from the top (labels whose boxes share rows are on one line), each line
// from the left.
std::wstring PageTexts(HWND live) {
  LoadedWindow* window = CurrentWindow();
  const layer::ControlState* control = window == nullptr ? nullptr : window->ControlOf(live);
  if (control == nullptr) return {};
  std::vector<const layer::ControlState*> labels;
  for (const layer::ControlState& label : window->state.controls) {
    if (label.description->type == ControlType::kLabel && window->state.ShouldShow(label) &&
        label.description->id != control->description->labelled_by && !label.text.empty()) {
      labels.push_back(&label);
    }
  }
  SortBy(labels, 0, labels.size(), &layer::ControlState::top);
  for (std::size_t line = 0; line < labels.size();) {
    int bottom = labels[line]->top + labels[line]->height;
    std::size_t end = line + 1;
    for (; end < labels.size() && labels[end]->top < bottom; ++end) {
      bottom = std::max(bottom, labels[end]->top + labels[end]->height);
    }
    SortBy(labels, line, end, &layer::ControlState::left);
    line = end;
  }
  std::wstring texts;
  for (const layer::ControlState* label : labels) {
    if (!texts.empty()) texts += L' ';
    texts += GbkToWide(label->text).value_or(std::wstring());
  }
  return texts;
}

// A progress bar's value as Windows' own object for it reads: "0%" to "100%". Written by hand:
// the library's number formatting brings the whole of printf into the program.
std::wstring Percent(HWND bar) {
  const auto position =
      static_cast<unsigned>(std::clamp<LRESULT>(SendMessageW(bar, PBM_GETPOS, 0, 0), 0, 100));
  std::wstring text = L"%";
  unsigned rest = position;
  do {
    text.insert(text.begin(), static_cast<wchar_t>(L'0' + rest % 10));
    rest /= 10;
  } while (rest != 0);
  return text;
}

}  // namespace

// Controls of pages not yet shown have no window yet; they are named when they are made. The
// window itself reads as a dialog with its title, as readers expect of a wizard: they read a
// dialog's texts when it opens.
void NameControls(LoadedWindow& window) {
  AccessibleIdentity dialog;
  dialog.own = GbkToWide(window.state.description->caption).value_or(std::wstring());
  dialog.role = ROLE_SYSTEM_DIALOG;
  GiveAccessibleName(window.window, std::move(dialog));
  for (const layer::ControlState& control : window.state.controls) {
    HWND live = window.controls[window.state.IndexOf(control)];
    if (live == nullptr) continue;
    const ControlDescription& description = *control.description;
    AccessibleIdentity identity;
    identity.role = RoleOf(description.type);
    if (TakesTheFocus(description.type)) identity.description = PageTexts;
    if (description.type == ControlType::kProgressBar) identity.value = Percent;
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

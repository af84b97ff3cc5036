#pragma once

#include <windows.h>

#include <string>

namespace platform::win32 {

// How screen readers know a control. Its name: a name of its own, or the caption of the label
// that names it, read whenever a screen reader asks (`label_caption` stands in while the label
// has no window), or with neither the standard object's (its caption). Its role: the standard
// object's, unless `role` gives one (ROLE_SYSTEM_*). Its description and value: asked of
// `description` and `value` (given the control) each time a reader wants them, where given and
// answering something; otherwise the standard object's. Both are called on the control's thread
// while it lives.
struct AccessibleIdentity {
  std::wstring own;
  HWND label = nullptr;
  std::wstring label_caption;
  long role = 0;
  std::wstring (*description)(HWND control) = nullptr;
  std::wstring (*value)(HWND control) = nullptr;
};

// From now until the control's window goes, the control answers a screen reader's request for
// its object (WM_GETOBJECT, OBJID_CLIENT) itself: with the system's standard object for it, named
// (and given a role) from `identity`. The standard object, and the accessibility library with it,
// is made on the first request. Once per control: a later call changes nothing.
void GiveAccessibleName(HWND control, AccessibleIdentity identity);

// Tells screen readers that the control's name changed (its label's caption did).
void AccessibleNameChanged(HWND control);

// Tells screen readers that the control's value changed (a progress bar moved).
void AccessibleValueChanged(HWND control);

// Tells screen readers that the focus is on `control`, as the system does when the focus moves:
// for a focus that stays where it was while everything around it changed (a new page).
void AccessibleFocusAnnounced(HWND control);

}  // namespace platform::win32

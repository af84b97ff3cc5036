// Names for screen readers through the system's dynamic annotation of accessible objects.
#include "platform/win32/accessibility.h"

#include <initguid.h>
// after initguid.h, so that the interface ids are defined here
#include <oleacc.h>

#include <string>

#include "platform/win32/ole.h"
#include "platform/win32/wide_text.h"

namespace platform::win32 {
namespace {

// The annotation service, released when it goes.
class PropertyService {
 public:
  PropertyService() {
    if (FAILED(CreateComInstance(CLSID_AccPropServices, IID_IAccPropServices,
                                 reinterpret_cast<void**>(&service_)))) {
      service_ = nullptr;
    }
  }
  ~PropertyService() {
    if (service_ != nullptr) service_->Release();
  }
  PropertyService(const PropertyService&) = delete;
  PropertyService& operator=(const PropertyService&) = delete;

  void Name(HWND control, const std::wstring& name) {
    if (service_ == nullptr || control == nullptr) return;
    std::wstring copy = name;
    service_->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                             PROPID_ACC_NAME, copy.data());
  }

 private:
  IAccPropServices* service_ = nullptr;
};

std::wstring TextOf(HWND hwnd) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

}  // namespace

// Controls of pages not yet shown have no window to name; they are named when they are made.
void NameControls(LoadedWindow& window) {
  window.named = true;
  PropertyService service;
  for (const layer::ControlState& control : window.state.controls) {
    HWND live = window.controls[window.state.IndexOf(control)];
    const ControlDescription& description = *control.description;
    if (description.accessible_name != nullptr) {
      service.Name(live, GbkToWide(description.accessible_name).value_or(std::wstring()));
    }
    if (description.labelled_by == 0) continue;
    if (const layer::ControlState* label = window.state.Find(description.labelled_by)) {
      HWND live_label = window.controls[window.state.IndexOf(*label)];
      service.Name(live, live_label != nullptr ? TextOf(live_label)
                                               : GbkToWide(label->text).value_or(std::wstring()));
    }
  }
}

void LabelCaptionChanged(LoadedWindow& window, const layer::ControlState& label) {
  if (!window.named) return;  // the naming to come reads the caption as it is then
  PropertyService service;
  const std::wstring name = TextOf(window.controls[window.state.IndexOf(label)]);
  for (const layer::ControlState& control : window.state.controls) {
    if (control.description->labelled_by == label.description->id) {
      service.Name(window.controls[window.state.IndexOf(control)], name);
    }
  }
}

}  // namespace platform::win32

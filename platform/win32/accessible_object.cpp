// A control's accessible object: the system's standard object for the control (role, state,
// place, default action, keyboard shortcut, children), wrapped so that its name is ours. A
// control answers WM_GETOBJECT with it; this is how a program names its own controls on every
// Windows, and the way Wine supports in process (its dynamic annotation is not implemented).
#include "platform/win32/accessible_object.h"

#include <commctrl.h>
#include <oleacc.h>

#include <memory>
#include <optional>
#include <utility>

#include "platform/win32/com.h"
#include "platform/win32/ole.h"
#include "platform/win32/system_library.h"

// Interface ids by __uuidof, from the interfaces' declarations: a program that also links an import
// library exporting IID_IAccessible (oleacc's) would otherwise take that import's stub for the id.
namespace platform::win32 {
namespace {

constexpr UINT_PTR kSubclassId = 0x564d;  // "VM": the one subclass this file sets

BSTR NewString(const std::wstring& text) {
  static auto* allocate =
      SystemFunction<decltype(SysAllocString)>(L"oleaut32.dll", "SysAllocString");
  return allocate(text.c_str());
}

void FreeString(BSTR text) {
  static auto* free = SystemFunction<decltype(SysFreeString)>(L"oleaut32.dll", "SysFreeString");
  free(text);
}

bool IsSelf(const VARIANT& child) {
  return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

// The COM object a screen reader holds. It owns itself by its reference count, as every COM
// object does; the control's reference is given up when the control goes, and from then on the
// object only answers that it is disconnected.
class NamedAccessible final : public IAccessible, public IOleWindow {
 public:
  NamedAccessible(HWND control, IAccessible* standard, const AccessibleIdentity& identity)
      : control_(control), standard_(standard), identity_(identity) {}

  // The control went: the standard object is let go, every later call fails safely.
  void Disconnect() {
    if (standard_ != nullptr) std::exchange(standard_, nullptr)->Release();
  }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (id == __uuidof(IUnknown) || id == __uuidof(IDispatch) || id == __uuidof(IAccessible)) {
      *out = static_cast<IAccessible*>(this);
    } else if (id == __uuidof(IOleWindow)) {
      *out = static_cast<IOleWindow*>(this);
    } else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override {
    return static_cast<ULONG>(InterlockedIncrement(&references_));
  }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) std::unique_ptr<NamedAccessible>{this};  // the last reference went
    return static_cast<ULONG>(left);
  }

  // IOleWindow: the control, for WindowFromAccessibleObject.
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
    if (window == nullptr) return E_POINTER;
    *window = control_;
    return standard_ != nullptr ? S_OK : RPC_E_DISCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // The name, and a role where one is given, ours for the control itself; everything else is the
  // standard object's.
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    if (standard_ == nullptr) return RPC_E_DISCONNECTED;
    if (!IsSelf(child) || (identity_.own.empty() && identity_.label == nullptr)) {
      return standard_->get_accName(child, name);
    }
    return Answer(Name(), name);
  }

  // IDispatch
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    return Forward(&IAccessible::GetTypeInfoCount, count);
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
    return Forward(&IAccessible::GetTypeInfo, index, locale, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID id, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) override {
    return Forward(&IAccessible::GetIDsOfNames, id, names, count, locale, ids);
  }
  // A client reading through IDispatch gets what the same question through IAccessible gets:
  // the properties are answered by this object, never by the standard one behind it.
  HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID id, LCID locale, WORD flags,
                                   DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                                   UINT* wrong_argument) override {
    if (standard_ == nullptr) return RPC_E_DISCONNECTED;
    const std::optional<HRESULT> own = InvokeOwn(member, flags, parameters, result, wrong_argument);
    if (own) return *own;
    return standard_->Invoke(member, id, locale, flags, parameters, result, exception,
                             wrong_argument);
  }

  // IAccessible, the standard object's answers
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    return Forward(&IAccessible::get_accParent, parent);
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    return Forward(&IAccessible::get_accChildCount, count);
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
    return Forward(&IAccessible::get_accChild, child, object);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    if (standard_ == nullptr) return RPC_E_DISCONNECTED;
    if (IsSelf(child) && identity_.value != nullptr) {
      if (const std::wstring own = identity_.value(control_); !own.empty()) {
        return Answer(own, value);
      }
    }
    return standard_->get_accValue(child, value);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
    if (standard_ == nullptr) return RPC_E_DISCONNECTED;
    if (IsSelf(child) && identity_.description != nullptr) {
      if (const std::wstring own = identity_.description(control_); !own.empty()) {
        return Answer(own, description);
      }
    }
    return standard_->get_accDescription(child, description);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (standard_ == nullptr) return RPC_E_DISCONNECTED;
    if (!IsSelf(child) || identity_.role == 0) return standard_->get_accRole(child, role);
    if (role == nullptr) return E_POINTER;
    role->vt = VT_I4;
    role->lVal = identity_.role;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    return Forward(&IAccessible::get_accState, child, state);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
    return Forward(&IAccessible::get_accHelp, child, help);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
    return Forward(&IAccessible::get_accHelpTopic, file, child, topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
    return Forward(&IAccessible::get_accKeyboardShortcut, child, shortcut);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
    return Forward(&IAccessible::get_accFocus, focus);
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
    return Forward(&IAccessible::get_accSelection, selection);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    return Forward(&IAccessible::get_accDefaultAction, child, action);
  }
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
    return Forward(&IAccessible::accSelect, flags, child);
  }
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                        VARIANT child) override {
    return Forward(&IAccessible::accLocation, left, top, width, height, child);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
    return Forward(&IAccessible::accNavigate, direction, start, end);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long left, long top, VARIANT* child) override {
    return Forward(&IAccessible::accHitTest, left, top, child);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    return Forward(&IAccessible::accDoDefaultAction, child);
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
    return Forward(&IAccessible::put_accName, child, name);
  }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    return Forward(&IAccessible::put_accValue, child, value);
  }

 private:
  ~NamedAccessible() { Disconnect(); }
  friend struct std::default_delete<NamedAccessible>;

  template <typename Method, typename... Arguments>
  HRESULT Forward(Method method, Arguments... arguments) {
    if (standard_ == nullptr) return RPC_E_DISCONNECTED;
    return (standard_->*method)(arguments...);
  }

  static HRESULT Answer(const std::wstring& text, BSTR* out) {
    if (out == nullptr) return E_POINTER;
    *out = NewString(text);
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
  }

  // Through IDispatch, the properties this object answers itself (name, value, description,
  // role), each by the method IAccessible callers reach; nothing for the others, which the
  // standard object answers as it would through IAccessible.
  std::optional<HRESULT> InvokeOwn(DISPID member, WORD flags, DISPPARAMS* parameters,
                                   VARIANT* result, UINT* wrong_argument) {
    using TextGetter = HRESULT (STDMETHODCALLTYPE IAccessible::*)(VARIANT, BSTR*);
    TextGetter text = nullptr;
    switch (member) {
      case DISPID_ACC_NAME:
        text = &IAccessible::get_accName;
        break;
      case DISPID_ACC_VALUE:
        text = &IAccessible::get_accValue;
        break;
      case DISPID_ACC_DESCRIPTION:
        text = &IAccessible::get_accDescription;
        break;
      case DISPID_ACC_ROLE:
        break;
      default:
        return std::nullopt;
    }
    if ((flags & DISPATCH_PROPERTYGET) == 0) return DISP_E_MEMBERNOTFOUND;
    if (parameters == nullptr) return E_INVALIDARG;
    if (parameters->cNamedArgs != 0) return DISP_E_NONAMEDARGS;
    if (parameters->cArgs > 1) return DISP_E_BADPARAMCOUNT;
    VARIANT child{};
    child.vt = VT_I4;
    child.lVal = CHILDID_SELF;
    if (parameters->cArgs == 1 && !ChildArgument(parameters->rgvarg[0], child.lVal)) {
      if (wrong_argument != nullptr) *wrong_argument = 0;
      return DISP_E_TYPEMISMATCH;
    }
    VARIANT answer{};
    HRESULT outcome = S_OK;
    if (text != nullptr) {
      BSTR string = nullptr;
      outcome = (this->*text)(child, &string);
      answer.vt = string != nullptr ? VT_BSTR : VT_EMPTY;
      answer.bstrVal = string;
    } else {
      outcome = get_accRole(child, &answer);
    }
    if (FAILED(outcome)) return outcome;
    if (result != nullptr) {
      *result = answer;  // the caller owns it now
    } else if (answer.vt == VT_BSTR) {
      FreeString(answer.bstrVal);
    }
    return S_OK;
  }

  // The child an IDispatch caller names: a number, given by value or by reference.
  static bool ChildArgument(const VARIANT& argument, LONG& child) {
    const VARIANT* given = &argument;
    if (given->vt == (VT_VARIANT | VT_BYREF) && given->pvarVal != nullptr) given = given->pvarVal;
    if (given->vt == VT_I4 || given->vt == VT_INT) {
      child = given->lVal;
    } else if (given->vt == VT_EMPTY || given->vt == VT_ERROR) {
      child = CHILDID_SELF;  // left out
    } else {
      return false;
    }
    return true;
  }

  // The label's caption as it is now; the last one read once the label's window is gone.
  std::wstring Name() {
    if (identity_.label == nullptr) return identity_.own;
    if (IsWindow(identity_.label)) {
      std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(identity_.label)) + 1, L'\0');
      text.resize(static_cast<std::size_t>(
          GetWindowTextW(identity_.label, text.data(), static_cast<int>(text.size()))));
      identity_.label_caption = std::move(text);
    }
    return identity_.label_caption;
  }

  LONG references_ = 1;
  HWND control_;
  IAccessible* standard_;
  AccessibleIdentity identity_;
};

// What a named control keeps while it lives: where its name comes from and, once a screen reader
// asked, the object (one reference, the control's).
class NamedControl {
 public:
  NamedControl(HWND control, AccessibleIdentity identity)
      : control_(control), identity_(std::move(identity)) {}
  ~NamedControl() {
    if (object_ != nullptr) {
      object_->Disconnect();
      object_->Release();
    }
  }
  NamedControl(const NamedControl&) = delete;
  NamedControl& operator=(const NamedControl&) = delete;

  // The object, made on the first request; null when the system can't give the standard one.
  IAccessible* Object() {
    if (object_ == nullptr) {
      static auto* create = SystemFunction<decltype(CreateStdAccessibleObject)>(
          L"oleacc.dll", "CreateStdAccessibleObject");
      IAccessible* standard = nullptr;
      if (FAILED(create(control_, OBJID_CLIENT, __uuidof(IAccessible),
                        reinterpret_cast<void**>(&standard))) ||
          standard == nullptr) {
        return nullptr;
      }
      object_ = std::make_unique<NamedAccessible>(control_, standard, identity_).release();
    }
    return object_;
  }

 private:
  HWND control_;
  AccessibleIdentity identity_;
  NamedAccessible* object_ = nullptr;
};

LRESULT CALLBACK NamingProcedure(HWND control, UINT message, WPARAM w, LPARAM l, UINT_PTR,
                                 DWORD_PTR data) {
  static auto* next = CommonControlsFunction<decltype(DefSubclassProc)>("DefSubclassProc");
  auto* named = reinterpret_cast<NamedControl*>(data);
  if (message == WM_GETOBJECT && static_cast<DWORD>(l) == static_cast<DWORD>(OBJID_CLIENT)) {
    // The object is handed over through COM, which the window's thread has from then on.
    InitialiseOleOnce();
    if (IAccessible* object = named->Object()) {
      static auto* hand_over =
          SystemFunction<decltype(LresultFromObject)>(L"oleacc.dll", "LresultFromObject");
      return hand_over(__uuidof(IAccessible), w, object);
    }
  } else if (message == WM_NCDESTROY) {
    static auto* remove =
        CommonControlsFunction<decltype(RemoveWindowSubclass)>("RemoveWindowSubclass");
    remove(control, NamingProcedure, kSubclassId);
    std::unique_ptr<NamedControl>{named};  // the control's reference to its object goes with it
  }
  return next(control, message, w, l);
}

}  // namespace

void GiveAccessibleName(HWND control, AccessibleIdentity identity) {
  static auto* installed = CommonControlsFunction<decltype(GetWindowSubclass)>("GetWindowSubclass");
  static auto* install = CommonControlsFunction<decltype(SetWindowSubclass)>("SetWindowSubclass");
  if (control == nullptr) return;
  DWORD_PTR existing = 0;
  if (installed(control, NamingProcedure, kSubclassId, &existing)) return;
  auto named = std::make_unique<NamedControl>(control, std::move(identity));
  if (install(control, NamingProcedure, kSubclassId, reinterpret_cast<DWORD_PTR>(named.get()))) {
    named.release();  // the control owns it now, until WM_NCDESTROY
  }
}

void AccessibleNameChanged(HWND control) {
  NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, control, OBJID_CLIENT, CHILDID_SELF);
}

void AccessibleValueChanged(HWND control) {
  NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, control, OBJID_CLIENT, CHILDID_SELF);
}

void AccessibleFocusAnnounced(HWND control) {
  if (control != nullptr) NotifyWinEvent(EVENT_OBJECT_FOCUS, control, OBJID_CLIENT, CHILDID_SELF);
}

}  // namespace platform::win32

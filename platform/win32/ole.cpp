#include "platform/win32/ole.h"

#include <ole2.h>

#include "platform/win32/system_library.h"

namespace platform::win32 {
namespace {

bool ole_initialised = false;  // on the main thread

template <typename Function>
Function* Ole32(const char* name) {
  return SystemFunction<Function>(L"ole32.dll", name);
}

}  // namespace

// The library stays loaded once loaded; a function is looked up at each call, which costs
// nothing beside what COM then does.
HRESULT InitialiseCom(DWORD model) {
  return Ole32<decltype(CoInitializeEx)>("CoInitializeEx")(nullptr, model);
}

void UninitialiseCom() {
  Ole32<decltype(CoUninitialize)>("CoUninitialize")();
}

HRESULT CreateComInstance(REFCLSID object, REFIID wanted, void** result) {
  return Ole32<decltype(CoCreateInstance)>("CoCreateInstance")(
      object, nullptr, CLSCTX_INPROC_SERVER, wanted, result);
}

void InitialiseOleOnce() {
  if (ole_initialised) return;
  ole_initialised = SUCCEEDED(Ole32<decltype(OleInitialize)>("OleInitialize")(nullptr));
}

void UninitialiseOle() {
  if (ole_initialised) Ole32<decltype(OleUninitialize)>("OleUninitialize")();
  ole_initialised = false;
}

}  // namespace platform::win32

#include "platform/win32/ole.h"

#include <ole2.h>

#include "platform/win32/system_library.h"

namespace platform::win32 {
namespace {

template <typename Function>
Function* Ole32(const char* name) {
  return SystemFunction<Function>(L"ole32.dll", name);
}

}  // namespace

HRESULT InitialiseCom(DWORD model) {
  static auto* const initialise = Ole32<decltype(CoInitializeEx)>("CoInitializeEx");
  return initialise(nullptr, model);
}

void UninitialiseCom() {
  static auto* const uninitialise = Ole32<decltype(CoUninitialize)>("CoUninitialize");
  uninitialise();
}

HRESULT CreateComInstance(REFCLSID object, REFIID wanted, void** result) {
  static auto* const create = Ole32<decltype(CoCreateInstance)>("CoCreateInstance");
  return create(object, nullptr, CLSCTX_INPROC_SERVER, wanted, result);
}

}  // namespace platform::win32

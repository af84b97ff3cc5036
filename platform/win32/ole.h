#pragma once

#include <objbase.h>

// COM and OLE from ole32, loaded from the system folder on first use rather than imported: its
// load brings COM's base and the RPC runtime with it (some 6 ms under Wine), which would come
// before the window shows, while the window needs none of it until it is up.
namespace platform::win32 {

HRESULT InitialiseCom(DWORD model);  // CoInitializeEx for the calling thread
void UninitialiseCom();              // CoUninitialize
// CoCreateInstance of an in-process server.
HRESULT CreateComInstance(REFCLSID object, REFIID wanted, void** result);

// OLE for the main thread, as the shell's objects and the common dialogs expect: once, when the
// window is up or before the first dialog, whichever comes first; undone at the process's end.
void InitialiseOleOnce();
void UninitialiseOle();

}  // namespace platform::win32

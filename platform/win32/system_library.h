#pragma once

#include <windows.h>

#include <initializer_list>

// Libraries from the system folder only. A program started from a Downloads folder shares it
// with whatever else was saved there, and Windows looks for a library in the program's own folder
// first: only the libraries Windows keeps as known (KnownDLLs) are imported; every other one is
// loaded after the search is restricted, on first use, from the system folder. Not even the common
// controls are imported: their start-up brings up the display driver, which loads the visual
// styles by their short name, and an import runs before the program's first step.
namespace platform::win32 {

// Restricts the search of every library loaded from now on, by the program or by system code on
// its behalf, to the system folder. The first thing the program does.
void LoadLibrariesFromTheSystemOnly();

// Loads the libraries from the system folder, where they are, and keeps them for the life of the
// process: before a step whose system code loads them by their short names in ways that may
// search elsewhere (a library that isn't there is left to that step).
void LoadSystemLibraries(std::initializer_list<const wchar_t*> libraries);

// The function `name` of the common controls, version 6 from the side-by-side store as the
// manifest asks, loaded once; a fatal error that names them when it can't be had.
FARPROC CommonControlsFunction(const char* name);

template <typename Function>
Function* CommonControlsFunction(const char* name) {
  return reinterpret_cast<Function*>(reinterpret_cast<void*>(CommonControlsFunction(name)));
}

// The function `name` of the system library `library` ("comdlg32.dll"), loaded from the system
// folder and kept for the life of the process. A library or function that can't be had is a
// fatal error that names it, never a search elsewhere.
FARPROC SystemFunction(const wchar_t* library, const char* name);

// The same, typed: SystemFunction<decltype(GetSaveFileNameW)>(L"comdlg32.dll", "GetSaveFileNameW").
template <typename Function>
Function* SystemFunction(const wchar_t* library, const char* name) {
  // Through void*: FARPROC stands for any function, which the compiler can't know.
  return reinterpret_cast<Function*>(reinterpret_cast<void*>(SystemFunction(library, name)));
}

}  // namespace platform::win32

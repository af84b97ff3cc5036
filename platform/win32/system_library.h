#pragma once

#include <windows.h>

#include <initializer_list>

// Libraries from the system folder only. A program started from a Downloads folder shares it
// with whatever else was saved there, and Windows looks for a library in the program's own folder
// first: only the libraries Windows keeps as known (KnownDLLs) and the common controls, which the
// manifest takes from the side-by-side store, are imported; every other one is loaded on first
// use, by its full path in the system folder.
namespace platform::win32 {

// Restricts the search of every library loaded from now on, by the program or by system code on
// its behalf, to the system folder. The first thing the program does.
void LoadLibrariesFromTheSystemOnly();

// Loads the libraries from the system folder, where they are, and keeps them for the life of the
// process: before a step whose system code loads them by their short names in ways that may
// search elsewhere (a library that isn't there is left to that step).
void LoadSystemLibraries(std::initializer_list<const wchar_t*> libraries);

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

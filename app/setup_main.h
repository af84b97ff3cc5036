#pragma once

// The program's entry routine, called once on the main thread by the platform; returns 0 after
// the message loop has ended.
int SetupMain();

// The program's own start routine; it does nothing.
void StartRoutine();

// The created event of SetupWindow; it does nothing.
void OnWindowCreated();

// The window description's handlers, recording their calls instead of acting.
#include "tests/window/recording_handlers.h"

#include "app/handlers.h"
#include "app/setup_main.h"

// The map is built on the first call and shared by reference, so counts carry over between tests
// until cleared; a handler's first call inserts 0 and raises it to 1.
std::map<std::string, int>& HandlerCalls() {
  static std::map<std::string, int> calls;
  return calls;
}

void OnNextClicked() {
  ++HandlerCalls()["OnNextClicked"];
}
void OnBrowseClicked() {
  ++HandlerCalls()["OnBrowseClicked"];
}
void OnInstallClicked() {
  ++HandlerCalls()["OnInstallClicked"];
}
void OnCancelClicked() {
  ++HandlerCalls()["OnCancelClicked"];
}
void OnWindowCreated() {
  ++HandlerCalls()["OnWindowCreated"];
}

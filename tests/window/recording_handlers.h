#pragma once

#include <map>
#include <string>

// How often each handler of the window description ran.
std::map<std::string, int>& HandlerCalls();

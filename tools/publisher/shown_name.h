#pragma once

#include <string>
#include <string_view>

// Names as a publisher reads them on a terminal: UTF-8, with every control character and every
// byte that stands for no character shown escaped ("\x0d"), so that a line can't be rewritten by
// the name it prints.

// A name in UTF-8 (the file system's), or bytes that are none.
std::string ShownUtf8(std::string_view name);
// A member name in the program's GBK, or bytes that are none.
std::string ShownGbk(std::string_view name);
// Bytes that are no text: every byte beyond ASCII escaped too.
std::string ShownBytes(std::string_view name);

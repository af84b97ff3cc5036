// What std::terminate calls when nothing else was set. The toolchain's default prints the name of
// the exception in flight, demangled, on standard error and aborts; a windowed program has no
// standard error to read, and the demangler alone is 44 KB of the statically linked program (with
// the printf family it brings, some 65 KB). This one aborts at once. It takes the default's place
// only where it is linked before the C++ runtime, as an object of the executable itself.
#include <cstdlib>

namespace __gnu_cxx {

[[noreturn]] void __verbose_terminate_handler() {
  std::abort();
}

}  // namespace __gnu_cxx

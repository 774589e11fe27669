#pragma once
// The full path of an in-process server module, as it registers itself.
#include <string>

namespace com {

// The path of the module (shared library or program) that holds `address`, for example
// the address of one of the module's own functions: absolute, links resolved. Empty on failure.
std::string ServerModulePath(const void* address);

}  // namespace com

#pragma once
// Recording a module's type library with the system, together with its class.
#include <string>

#include "platform/com/guid.h"
#include "platform/com/registry.h"

namespace com {

// Windows: the automation library reads the library the module carries and registers it.
// Here: the keys that registration writes (name, version, where the module lies) join `edit`.
HRESULT RegisterTypeLibrary(const std::string& modulePath, const GUID& libid, const std::string& version,
                            const std::string& name, ClassesRootEdit& edit, std::string& error);

}  // namespace com

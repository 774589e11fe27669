#pragma once
// The component's keys under HKEY_CLASSES_ROOT, written and removed as one batch.
#include <string>

#include "platform/com/types.h"

namespace driver::com_component {

// The two ProgID keys (kept and updated), the class key (replaced as a whole, so nothing
// of an older registration stays) and the type library under TypeLib, for the module at
// `modulePath`. The registration's result; `error` says why it failed.
com::HRESULT RegisterAddIn(const std::string& modulePath, std::string& error);

// Removes the class key with its subkeys, and the two ProgID keys unless the other
// bitness of a 64-bit Windows still holds the class; the type library and the CLSID root
// stay. S_OK also when nothing was registered; a failure only when the
// registry cannot be read or written.
com::HRESULT UnregisterAddIn(std::string& error);

}  // namespace driver::com_component

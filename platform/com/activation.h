#pragma once
// What a host uses to find and create a component, and what regsvr32 does: through the
// registry (registry.h) to an in-process server module, loaded and asked for its class
// factory. Loaded modules stay loaded until CoFreeUnusedLibraries finds them unused.
#include <string>

#include "platform/com/guid.h"
#include "platform/com/types.h"
#include "platform/com/unknown.h"

namespace com {

// The entry points of an in-process server module.
using DllGetClassObjectFunction = HRESULT(COM_CALL*)(REFCLSID clsid, REFIID riid, void** object);
using DllCanUnloadNowFunction = HRESULT(COM_CALL*)();
using DllRegisterFunction = HRESULT(COM_CALL*)();

// The class of a ProgID, from the default value of its CLSID subkey.
// CO_E_CLASSSTRING when the ProgID is not registered or names no valid class.
HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid);

// Loads the class's InprocServer32 module and asks its DllGetClassObject.
// REGDB_E_CLASSNOTREG (not registered), CO_E_DLLNOTFOUND (the module does not load),
// CO_E_ERRORINDLL (no DllGetClassObject), or the module's own answer.
HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* serverInfo, REFIID riid, void** object);
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** object);

// Unloads every loaded server module whose DllCanUnloadNow answers S_OK.
void CoFreeUnusedLibraries();

// DllCanUnloadNow of the loaded module that serves the class: S_OK or S_FALSE, or
// REGDB_E_CLASSNOTREG when the class is not registered or its module is not loaded.
HRESULT ServerCanUnloadNow(REFCLSID clsid);

// What regsvr32 does: loads the module, calls its DllRegisterServer (or
// DllUnregisterServer) and unloads it again. CO_E_DLLNOTFOUND / CO_E_ERRORINDLL when the
// module or the function is missing, else the function's answer.
HRESULT CallServerRegistration(const std::string& modulePath, bool unregister);

// Why the last failed load of this thread failed (the loader's text), for a host's message.
std::string LastLoadError();

}  // namespace com

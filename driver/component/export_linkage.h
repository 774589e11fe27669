#pragma once
// How every module of the driver exports a function: plain C linkage, visible (the modules
// show nothing else), and on Windows VORLAN_CALL is the __stdcall convention of the COM
// module's exports. The .def and .map file of each module list what it exports.
#ifdef _WIN32
#define VORLAN_CALL __stdcall
#define VORLAN_EXPORT extern "C"
#else
#define VORLAN_CALL
#define VORLAN_EXPORT extern "C" __attribute__((visibility("default")))
#endif

#pragma once
// Who the component is to COM and to the host platform.
#include "platform/com/guid.h"

namespace driver::component {

inline constexpr com::GUID CLSID_AddIn = com::MakeGuid("{7C2A9E14-5B3D-4F81-9A06-D3E5B1C47F28}");
inline constexpr char kProgId[] = "AddIn.VorlanDCComSrv.1";
inline constexpr char kVersionIndependentProgId[] = "AddIn.VorlanDCComSrv";
inline constexpr char kClassDescription[] = "VorlanDCComSrv Class";
inline constexpr char kThreadingModel[] = "both";

// The type library the module carries, registered with the class.
inline constexpr com::GUID LIBID_AddIn = com::MakeGuid("{24F94C52-5222-4375-8095-3C2DE25DB422}");
inline constexpr char kTypeLibraryName[] = "AddIn 1.0 Type Library";
inline constexpr char kTypeLibraryVersion[] = "1.0";

// What the component tells the host.
inline constexpr char16_t kExtensionName[] = u"VorlanDCComSrv";
inline constexpr char16_t kProfileName[] = u"AddIn Profile Name";
inline constexpr int32_t kEventBufferDepth = 20;
inline constexpr int32_t kComponentTechnologyVersion = 1000;

}  // namespace driver::component

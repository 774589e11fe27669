#pragma once
// The functions a 1C Native API module exports, and nothing else: the class list, object
// creation and destruction, and the platform's capability and attachment questions. Plain C
// functions with the C calling convention on every system; each Native module defines them.
#include "driver/exports.h"
#include "driver/native_api.h"

VORLAN_EXPORT const native::WCHAR_T* GetClassNames();
VORLAN_EXPORT long GetClassObject(const native::WCHAR_T* name, native::IComponentBase** object);
VORLAN_EXPORT long DestroyObject(native::IComponentBase** object);
VORLAN_EXPORT native::AppCapabilities SetPlatformCapabilities(const native::AppCapabilities capabilities);
VORLAN_EXPORT native::AttachType GetAttachType();

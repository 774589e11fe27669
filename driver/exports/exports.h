#pragma once
// The functions the driver module exports by name. Plain C, 8-bit texts in the
// ANSI code page owned by the caller; on Windows they use the __stdcall convention.
#include <cstdint>

#include "driver/component/export_linkage.h"

// Rereads settings.ini into the process-wide table; always 0.
VORLAN_EXPORT int32_t VORLAN_CALL vr1(void);
VORLAN_EXPORT int32_t VORLAN_CALL gw1(int32_t number, const char* text);
// The system's reason the last opening or text of the display gw1 finds for `number`
// failed, in the ANSI code page ("" when it went through): 0, 1 without a buffer or when the
// reason does not fit (an empty text then), 8 when no display has that number.
VORLAN_EXPORT int32_t VORLAN_CALL GetFailureReasonScalesDLL(int32_t number, char* buffer, int32_t size);
VORLAN_EXPORT int32_t VORLAN_CALL aso1(const char* connectionName, int32_t connectionValue, int32_t model,
                                       int32_t useTcp, const char* number, int32_t keepConnection);
VORLAN_EXPORT int32_t VORLAN_CALL GetVersionScalesDLL(char* buffer, int32_t size);
// DisplayAdmin's own: 0 makes the process-wide table hold no port between calls (vr1 opens
// none; gw1 and aso1 open a display's port for their own duration), so that the tool never
// keeps a display from 1C; not 0 holds them as each display's fLeaveConnect says, as at load.
// Always 0.
VORLAN_EXPORT int32_t VORLAN_CALL HoldPortsBetweenCalls(int32_t hold);

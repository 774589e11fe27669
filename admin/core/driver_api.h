#pragma once
// The driver functions the tool uses. DisplayAdmin binds them to the driver module it is
// linked against (the loader resolves them at start); tests bind a private copy.
#include <cstdint>

namespace admin {

struct DriverApi {
  int32_t (*vr1)() = nullptr;                                   // reread settings.ini
  int32_t (*gw1)(int32_t number, const char* text) = nullptr;   // send a text (ANSI code page)
  int32_t (*GetVersionScalesDLL)(char* buffer, int32_t size) = nullptr;
  // Why the last send to that number failed, in the system's words (ANSI code page).
  int32_t (*GetFailureReasonScalesDLL)(int32_t number, char* buffer, int32_t size) = nullptr;
  int32_t (*HoldPortsBetweenCalls)(int32_t hold) = nullptr;     // 0: no port held between calls
};

}  // namespace admin

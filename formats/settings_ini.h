#pragma once
// settings.ini, the one file the driver and DisplayAdmin share: its sections, the keys of
// each with the default every reader gives a missing one, and how many display sections
// each program takes. The driver reads the file; the tool reads and writes it.
#include <cstdint>
#include <string>

namespace settings_ini {

inline constexpr char kFileName[] = "settings.ini";

// A display's section: the prefix and the display's index, counted from 0 and consecutive.
inline constexpr char kDisplaySectionPrefix[] = "VORLANCD";
inline std::string DisplaySectionName(int32_t index) { return kDisplaySectionPrefix + std::to_string(index); }

// The driver reads VORLANCD0 to VORLANCD99: its display table holds 100 displays.
inline constexpr int32_t kDriverSections = 100;
// The tool keeps 101 records, VORLANCD0 to VORLANCD100, and writes back every section it
// loaded (so a file it did not make loses nothing by one save); a save erases the sections
// from its row count up to VORLANCD100. Its own add stops at 99 rows.
inline constexpr int32_t kToolSections = 101;
inline constexpr int32_t kToolRowsByAdd = 99;

// The driver reads fNum with this default: a section without it ends the driver's list.
inline constexpr int32_t kEndOfList = -12345;

// A key of a display section with the value each reader takes when it is missing.
struct IntegerKey {
  const char* name;
  int32_t driverDefault;
  int32_t toolDefault;
};
struct TextKey {
  const char* name;
  const char* driverDefault;
  const char* toolDefault;
};

// The keys of a display section, in the order the tool writes them.
inline constexpr IntegerKey kNum{"fNum", kEndOfList, 0};
inline constexpr IntegerKey kType{"fType", 0, 0};
inline constexpr IntegerKey kIsComPort{"fIsComPort", 1, 1};
inline constexpr IntegerKey kComBaudRate{"fComBaudRate", 4800, 4800};
inline constexpr IntegerKey kTCPPort{"fTCPPort", 20108, 20108};
inline constexpr IntegerKey kLeaveConnect{"fLeaveConnect", 0, 0};
inline constexpr TextKey kComPortName{"fComPortName", "", ""};
inline constexpr TextKey kHost{"fHost", "127.0.0.1", ""};
inline constexpr IntegerKey kTypeWork{"fTypeWork", 1, 1};  // the driver does not act on it

// The speed of a display as delivered, which the tool gives a new display. A section
// without fComBaudRate is read at 4800 all the same (kComBaudRate): such a display must
// have been set to that speed.
inline constexpr int32_t kDeliveredBaudRate = 9600;

// The tool's global values: booleans written as 1 or 0, false when missing; the password
// in one of its stored forms, none when missing or empty.
inline constexpr char kGlobalSection[] = "GLOBALP";
inline constexpr char kActivSeen[] = "ActivSeen";
inline constexpr char kSeenOnTop[] = "SONTOP";
inline constexpr char kPassword[] = "PN1";

}  // namespace settings_ini

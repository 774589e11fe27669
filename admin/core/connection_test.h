#pragma once
// The connection tests of the main window without the window: the texts of the message
// log, the driver's result codes in words, and the send through gw1.
#include <cstdint>
#include <string>
#include <vector>

#include "admin/core/driver_api.h"
#include "formats/link_kind.h"
#include "platform/serial_probe.h"

namespace admin {

enum class LogColor { Grey, Green, Red };

// One entry of the message log (UTF-8; "\r\n" inside starts a further line).
struct LogEntry {
  std::string text;
  LogColor color = LogColor::Grey;
  bool operator==(const LogEntry&) const = default;
};

inline constexpr char kSentText[] = " Строка отправлена на Индикатор.";

// The red entry for a result of gw1: empty for 0. `linkKind` picks the serial or the
// network wording of codes 1 and 3.
std::string SendErrorText(int32_t res, int32_t numVes, settings_ini::LinkKind linkKind);

// The entries one send leaves: the grey time stamp, then the green success or the red error,
// and after an error the system's reason (SendFailureReason) in red of its own, when known.
std::vector<LogEntry> SendOutcomeEntries(const std::string& timestamp, int32_t res, int32_t numVes, settings_ini::LinkKind linkKind,
                                         const std::string& reason = "");

// Why the last send to `number` failed, in the words displayctl send shows for it: the
// system's reason the driver kept for that display, and for a serial device another program
// holds, who holds it ("Device or resource busy: его держит minicom (4242)"). Empty when the
// driver knows no reason. `comPortName` (UTF-8) is probed when the display is on a serial port.
std::string SendFailureReason(const DriverApi& driver, int32_t number, settings_ini::LinkKind linkKind,
                              const std::string& comPortName);

// The programs holding a device, "minicom (4242), cat (4243)", when the probe found it busy;
// empty otherwise (or when the system does not say).
std::string DeviceHolders(const platform::SerialProbe& probe);
// The same when the probe found it busy for the very reason the driver gave: the tool has
// only the driver's text (GetFailureReasonScalesDLL).
std::string BusyDeviceHolders(const std::string& driverReason, const platform::SerialProbe& probe);

// The text of "Отправить текущее время": time and date with a lone carriage return between.
std::string CurrentTimeText(const std::string& longTime, const std::string& shortDate);

// The single red entry of "Что нужно настроить в индикаторе".
LogEntry HintEntry(const std::string& timestamp);

// A multi-line text as the send takes it: lines joined with carriage return and line feed.
std::string JoinLinesForSend(const std::string& text);

// Sends a UTF-8 text, converted to the ANSI code page, to the display with that logical
// number through gw1; answers gw1's result.
int32_t SendTestText(const DriverApi& driver, int32_t number, const std::string& textUtf8);

}  // namespace admin

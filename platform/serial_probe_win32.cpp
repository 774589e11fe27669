#include "platform/serial_probe.h"

#include <windows.h>

#include "platform/ansi.h"
#include "platform/serial.h"
#include "platform/system_error.h"

namespace platform {

SerialProbe ProbeSerialDevice(const std::string& name) {
  SerialProbe probe;
  probe.path = SerialDevicePath(name);
  // The kind as the driver's open names it (LinkFailureKindOf); whatever else the system
  // answers a port's open is one of the others.
  const auto result = [&probe](DWORD code) {
    probe.availability = LinkFailureKindOf(code);
    if (probe.availability != LinkFailureKind::None && probe.availability != LinkFailureKind::NoSuchDevice &&
        probe.availability != LinkFailureKind::NotSerialLine && probe.availability != LinkFailureKind::Busy)
      probe.availability = LinkFailureKind::Other;
    if (code != 0) probe.reason = SystemErrorText(code);
    return probe;
  };
  // Opened as the driver opens it: exclusive, only if it exists. Windows says nothing about
  // who holds a port: a port in use is only "access denied".
  const std::u16string wide = ansi::ToUtf16(probe.path);
  HANDLE h = CreateFileW(reinterpret_cast<const wchar_t*>(wide.c_str()), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return result(GetLastError());
  // Only a character device with a device control block is a serial port.
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  DWORD refused = GetFileType(h) != FILE_TYPE_CHAR ? ERROR_INVALID_FUNCTION : 0;
  if (refused == 0 && !GetCommState(h, &dcb)) refused = GetLastError();
  CloseHandle(h);
  if (refused != 0) {
    probe.availability = LinkFailureKind::NotSerialLine;
    probe.reason = SystemErrorText(refused);
    return probe;
  }
  return result(0);
}

}  // namespace platform

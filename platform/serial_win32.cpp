#include "platform/serial.h"

#include <windows.h>

#include <cctype>

#include "platform/serial_settings_writes.h"
#include "platform/system_error.h"

namespace platform {
namespace {

class Win32SerialDevice final : public SerialDevice {
 public:
  explicit Win32SerialDevice(HANDLE h) : h_(h) {}
  ~Win32SerialDevice() override { Close(); }

  bool GetSettings(SerialSettings& s) override {
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(h_, &dcb)) return Failed();
    s.baudRate = static_cast<int32_t>(dcb.BaudRate);
    // The block's codes are the enumerations' values; a code outside them goes back as it came.
    s.dataBits = static_cast<DataBits>(dcb.ByteSize);
    s.parity = static_cast<Parity>(dcb.Parity);
    s.stopBits = static_cast<StopBits>(dcb.StopBits);
    s.ctsOutFlow = dcb.fOutxCtsFlow;
    s.dsrOutFlow = dcb.fOutxDsrFlow;
    s.rtsControl = dcb.fRtsControl == RTS_CONTROL_HANDSHAKE ? RtsControl::Handshake
                   : dcb.fRtsControl == RTS_CONTROL_DISABLE ? RtsControl::Disable
                                                             : RtsControl::Enable;
    s.xonXoffOut = dcb.fOutX;
    s.xonXoffIn = dcb.fInX;
    return true;
  }

  bool SetSettings(const SerialSettings& s) override {
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(h_, &dcb)) return Failed();
    dcb.BaudRate = static_cast<DWORD>(s.baudRate);
    dcb.ByteSize = static_cast<BYTE>(s.dataBits);
    dcb.Parity = static_cast<BYTE>(s.parity);
    dcb.StopBits = static_cast<BYTE>(s.stopBits);
    dcb.fOutxCtsFlow = s.ctsOutFlow;
    dcb.fOutxDsrFlow = s.dsrOutFlow;
    dcb.fRtsControl = s.rtsControl == RtsControl::Handshake ? RTS_CONTROL_HANDSHAKE
                      : s.rtsControl == RtsControl::Disable  ? RTS_CONTROL_DISABLE
                                                              : RTS_CONTROL_ENABLE;
    dcb.fOutX = s.xonXoffOut;
    dcb.fInX = s.xonXoffIn;
    CountSerialSettingsWrite();
    return SetCommState(h_, &dcb) != 0 || Failed();
  }

  bool GetTimeouts(SerialTimeouts& t) override {
    COMMTIMEOUTS c{};
    if (!GetCommTimeouts(h_, &c)) return Failed();
    t.readInterval = c.ReadIntervalTimeout;
    t.readTotalMultiplier = c.ReadTotalTimeoutMultiplier;
    t.readTotalConstant = c.ReadTotalTimeoutConstant;
    t.writeTotalMultiplier = c.WriteTotalTimeoutMultiplier;
    t.writeTotalConstant = c.WriteTotalTimeoutConstant;
    return true;
  }

  bool SetTimeouts(const SerialTimeouts& t) override {
    COMMTIMEOUTS c{t.readInterval, t.readTotalMultiplier, t.readTotalConstant, t.writeTotalMultiplier,
                   t.writeTotalConstant};
    CountSerialSettingsWrite();
    if (!SetCommTimeouts(h_, &c)) return Failed();
    timeouts_ = t;
    return true;
  }

  bool Write(const void* bytes, size_t count, uint32_t timeoutMs, size_t& written) override {
    written = 0;
    // The write is bounded by the device's own write timeout, set for this write.
    COMMTIMEOUTS c{timeouts_.readInterval, timeouts_.readTotalMultiplier, timeouts_.readTotalConstant, 0, timeoutMs};
    if (!SetCommTimeouts(h_, &c)) return Failed();
    DWORD n = 0;
    BOOL ok = WriteFile(h_, bytes, static_cast<DWORD>(count), &n, nullptr);
    written = n;
    if (!ok) return Failed();
    // The write timeout ends a write that the device took only in part, without an error.
    return n == count || Failed(ERROR_TIMEOUT);
  }

  bool Read(void* buffer, size_t capacity, size_t& received) override {
    DWORD n = 0;
    BOOL ok = ReadFile(h_, buffer, static_cast<DWORD>(capacity), &n, nullptr);
    received = n;
    return ok != 0 || Failed();
  }

  bool Close() override {
    if (h_ == INVALID_HANDLE_VALUE) return true;
    BOOL ok = CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
    return ok != 0 || Failed();
  }

 private:
  bool Failed(DWORD code = GetLastError()) {
    lastFailure_ = SystemLinkFailure(code);
    return false;
  }

  HANDLE h_;
  SerialTimeouts timeouts_{};
};

}  // namespace

namespace {
bool IsPlainComName(const std::string& name) {
  if (name.size() < 4) return false;
  for (size_t i = 0; i < 3; ++i)
    if (std::toupper(static_cast<unsigned char>(name[i])) != "COM"[i]) return false;
  for (size_t i = 3; i < name.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
  return true;
}
}  // namespace

// Windows opens "COM1" to "COM9" by their plain names only; the device namespace form
// reaches every port, so a plain name gets it. Anything else is passed on as it stands.
std::string SerialDevicePath(const std::string& name) { return IsPlainComName(name) ? "\\\\.\\" + name : name; }

std::unique_ptr<SerialDevice> SerialDevice::Open(const std::string& name, LinkFailure& failure) {
  // Exclusive (no sharing), only if it exists, synchronous.
  HANDLE h = CreateFileA(SerialDevicePath(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    failure = SystemLinkFailure(GetLastError());
    return nullptr;
  }
  // Only a serial device: a character device with a device control block. A file, a
  // pipe or a console is let go before anything is written to it; for them the reason is
  // what a device request answers on a device that has no such request.
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  DWORD refused = GetFileType(h) != FILE_TYPE_CHAR ? ERROR_INVALID_FUNCTION : 0;
  if (refused == 0 && !GetCommState(h, &dcb)) refused = GetLastError();
  if (refused != 0) {
    CloseHandle(h);
    failure = {LinkFailureKind::NotSerialLine, SystemErrorText(refused)};
    return nullptr;
  }
  try {
    return std::make_unique<Win32SerialDevice>(h);
  } catch (...) {
    // Out of memory: the port must not stay held for the rest of the process.
    CloseHandle(h);
    throw;
  }
}

}  // namespace platform

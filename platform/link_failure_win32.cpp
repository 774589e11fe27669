#include <winsock2.h>
#include <windows.h>

#include "platform/link_failure.h"

namespace platform {

LinkFailureKind LinkFailureKindOf(unsigned long code) {
  switch (code) {
    case 0:
      return LinkFailureKind::None;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return LinkFailureKind::NoSuchDevice;
    // Windows says nothing about who holds a port: a port in use is only "access denied".
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return LinkFailureKind::Busy;
    case ERROR_INVALID_FUNCTION:
      return LinkFailureKind::NotSerialLine;
    case ERROR_INVALID_PARAMETER:
      return LinkFailureKind::SettingRefused;
    case WSAECONNREFUSED:
      return LinkFailureKind::Refused;
    case WSAETIMEDOUT:
    case ERROR_TIMEOUT:
      return LinkFailureKind::NoAnswer;
    case WSAECONNRESET:
    case WSAECONNABORTED:
    case WSAENOTCONN:
    case WSAESHUTDOWN:
      return LinkFailureKind::ConnectionLost;
    default:
      return LinkFailureKind::Other;
  }
}

}  // namespace platform

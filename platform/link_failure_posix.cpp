#include <cerrno>

#include "platform/link_failure.h"

namespace platform {

LinkFailureKind LinkFailureKindOf(unsigned long code) {
  switch (static_cast<int>(code)) {
    case 0:
      return LinkFailureKind::None;
    case ENOENT:
    case ENOTDIR:
      return LinkFailureKind::NoSuchDevice;
    case EBUSY:
      return LinkFailureKind::Busy;
    case EACCES:
    case EPERM:
      return LinkFailureKind::PermissionDenied;
    case ENOTTY:
      return LinkFailureKind::NotSerialLine;
    case EINVAL:
      return LinkFailureKind::SettingRefused;
    case ECONNREFUSED:
      return LinkFailureKind::Refused;
    case ETIMEDOUT:
      return LinkFailureKind::NoAnswer;
    case ECONNRESET:
    case ECONNABORTED:
    case EPIPE:
    case ENOTCONN:
      return LinkFailureKind::ConnectionLost;
    default:
      return LinkFailureKind::Other;
  }
}

}  // namespace platform

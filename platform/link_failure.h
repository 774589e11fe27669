#pragma once
// Why a link to a display failed: its kind, which decides what the programs above say and
// answer, and the system's own text, which they show as it stands. The kind is decided here,
// from the system's error code, once for every layer above.
#include <string>

namespace platform {

enum class LinkFailureKind {
  None,              // nothing failed
  NoSuchDevice,      // no device or file by that name
  Busy,              // another program holds the device for exclusive use
  PermissionDenied,  // this user may not open it
  NotSerialLine,     // the name is something else: a file, a directory, another kind of
                     // device, or a terminal of the system or of this program (serial.h)
  SettingRefused,    // a line setting (a speed, a framing) or a value the system does not take
  NameNotFound,      // the host name has no address (the resolver's reason)
  Refused,           // the converter refused the connection
  NoAnswer,          // the converter did not answer within the connect's bound
  NotTried,          // the reload's deadline had passed before the connect was made
  WriteFailed,       // the bytes did not go out, or not all of them in time
  ConnectionLost,    // the converter closed or reset the connection
  Other,             // the system refused for another reason (see the text)
};

struct LinkFailure {
  LinkFailureKind kind = LinkFailureKind::None;
  std::string text;  // the system's text; empty when nothing failed

  bool Failed() const { return kind != LinkFailureKind::None; }
};

// The kind of a system error code (errno; GetLastError or WSAGetLastError on Windows).
LinkFailureKind LinkFailureKindOf(unsigned long code);
// The kind and the system's text of a system error code.
LinkFailure SystemLinkFailure(unsigned long code);
// A value our own checks refuse before the system sees it (InvalidArgumentText).
LinkFailure InvalidArgumentFailure();
// The failure of a write: a connection that was lost stays lost; anything else (a device
// that failed, a wait for room that ran out) is a write that failed or was cut short.
LinkFailure WriteFailure(LinkFailure failure);

}  // namespace platform

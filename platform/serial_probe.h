#pragma once
// Whether a serial device can be opened by this user now, and if not, why, in terms a
// technician can act on. The device is opened as the driver opens it (exclusive use) and let
// go at once; nothing is written and no line setting changes.
#include <string>
#include <vector>

#include "platform/link_failure.h"

namespace platform {

struct SerialHolder {
  long pid = 0;
  std::string program;  // the process's name as the system shows it
};

struct SerialProbe {
  // None when it opens; else why not, as the driver's open would fail: NoSuchDevice,
  // NotSerialLine, Busy, PermissionDenied, or Other (see `reason`).
  LinkFailureKind availability = LinkFailureKind::Other;
  std::string path;    // what the name stands for on this system
  std::string reason;  // the system's text for a device that did not open
  // PermissionDenied: the group whose members may open the device; empty when no group may.
  std::string group;
  // Busy: whether this system can tell who holds a device (Linux can, for the processes
  // this user may look into; Windows cannot), and the holders it found.
  bool holdersKnowable = false;
  std::vector<SerialHolder> holders;
};

// `name` as the settings give it (8-bit text, as the driver passes it to the system).
SerialProbe ProbeSerialDevice(const std::string& name);

}  // namespace platform

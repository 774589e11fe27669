#pragma once
// Whether a serial device can be opened by this user now, and if not, why, in terms a
// technician can act on. The device is opened as the driver opens it (exclusive use) and let
// go at once; nothing is written and no line setting changes.
#include <string>
#include <vector>

namespace platform {

enum class SerialAvailability {
  Free,          // it opens
  Missing,       // no such device
  NotTerminal,   // the name is something else: a file, a directory, another kind of device,
                 // or a terminal of the system or of this program (serial.h)
  Busy,          // another program holds it for exclusive use
  NotPermitted,  // this user may not open it
  Failed,        // the system refused it for another reason (see `reason`)
};

struct SerialHolder {
  long pid = 0;
  std::string program;  // the process's name as the system shows it
};

struct SerialProbe {
  SerialAvailability availability = SerialAvailability::Failed;
  std::string path;    // what the name stands for on this system
  std::string reason;  // the system's text for a device that did not open
  // NotPermitted: the group whose members may open the device; empty when no group may.
  std::string group;
  // Busy: whether this system can tell who holds a device (Linux can, for the processes
  // this user may look into; Windows cannot), and the holders it found.
  bool holdersKnowable = false;
  std::vector<SerialHolder> holders;
};

// `name` as the settings give it (8-bit text, as the driver passes it to the system).
SerialProbe ProbeSerialDevice(const std::string& name);

}  // namespace platform

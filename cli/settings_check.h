#pragma once
// displayctl check: what the driver will do with each display section of a settings file,
// and why. The file is read with the driver's own reader, the displays are placed by the
// driver's table itself (CDisplayTable::PlaceSections), the serial devices are asked whether
// they open, and, when asked for, the converters are connected to as a reload connects to them. Integer values
// that the driver and DisplayAdmin read differently are named, since DisplayAdmin's next
// save writes its own reading back.
#include <cstdint>
#include <string>
#include <vector>

#include "driver/core/display_sections.h"
#include "platform/profile.h"
#include "platform/serial_probe.h"

namespace cli {

enum class Issue {
  // The display gets no texts:
  NoNumber,        // its fNum is missing, empty or -12345: the driver's list ends here
  AfterGap,        // `other` is missing: the driver's list ends before it
  AfterEnd,        // the list ended at `other`, which has no usable fNum
  BeyondLimit,     // the driver reads no section past the last one it holds
  OddName,         // a section name the driver never asks for (e.g. a leading zero)
  Replaced,        // `other`, later in the file, took its place (by number, or `byName`)
  UnknownModel,    // `value`: fType other than 0
  NameTooLong,     // `value`: the connection name's length
  NoBaudRate,      // `value`: fComBaudRate of 0 or less
  PortOutOfRange,  // `value`: fTCPPort outside 1..65535
  SharedDevice,    // `other` keeps the same serial device open
  Device,          // the serial device does not open: `device` says why
  ConnectRefused,  // the converter refused the connection
  NoAnswer,        // the converter did not answer within the connect's bound
  ConnectFailed,   // another reason, in `reason` (a name that cannot be looked up, …)
  // The texts go out, but:
  UnusualBaudRate, // `value`: a speed that is not one of the standard rates
  NotReached,      // the reload's deadline passed before its connect was made
  ReadersDisagree, // `readings`: the driver and DisplayAdmin read an integer key differently
};

// False for the few that still let texts through.
bool Blocks(Issue issue);

// An integer key as each program reads it, and what DisplayAdmin's next save writes.
struct Readings {
  const char* key = "";
  std::string value;    // as the file has it
  int32_t driver = 0;
  int32_t tool = 0;
  std::string written;  // by DisplayAdmin's next save, in place of `value`
};

struct Finding {
  Issue issue = Issue::NoNumber;
  int64_t value = 0;
  int32_t other = -1;  // the index of another section
  bool byName = false;
  std::string reason;  // the system's text
  platform::SerialProbe device;
  Readings readings;
};

struct DisplayVerdict {
  std::string section;  // the name as the file spells it
  bool read = false;    // the driver reads it (then `settings` holds what it read)
  driver::core::DisplaySection settings;
  std::string number;   // fNum: as the driver keeps it, or as the file has it for a section it never reads
  bool connectTried = false;
  std::vector<Finding> findings;
  // For a display that lost its number to another: the section that receives the texts for
  // that number now, -1 when none does.
  int32_t receiver = -1;

  bool ReceivesTexts() const;
};

std::vector<DisplayVerdict> CheckSettings(const platform::Profile& settings, bool connect);

}  // namespace cli

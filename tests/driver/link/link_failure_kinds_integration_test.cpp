// Why a display did not open or a text did not go out reaches the display's owner as one
// value: the kind, decided once from the system's answer, and the system's own text. The
// serial probe of displayctl check names the same kind as the driver's own open.
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "driver/core/display_table.h"
#include "driver/core/result_codes.h"
#include "driver/link/display_link.h"
#include "platform/link_failure.h"
#include "platform/serial_probe.h"
#include "tests/support/ending_converter.h"
#include "tests/support/loopback_listener.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_user.h"

namespace platform {
// Failure messages name the kind by its number in the enumeration.
void PrintTo(LinkFailureKind kind, std::ostream* os) { *os << "kind " << static_cast<int>(kind); }
}  // namespace platform

using driver::core::CDisplayTable;
using platform::LinkFailure;
using platform::LinkFailureKind;
using settings_ini::LinkKind;
using testing_support::PseudoTerminal;

namespace {

// What one case saw, copied out while its table and device still exist, so the loop can compare it
// after both are gone.
struct Outcome {
  int32_t result = driver::core::kDone;  // of the text sent after the failure
  LinkFailure failure;
  // For a serial device: what the probe of displayctl check says of it at the same moment.
  bool probed = false;
  // Holds an answer only when probed is true; the TCP cases and the pulled cable leave it
  // untouched.
  platform::SerialProbe probe;
};

// A serial display added (and kept open when `keep`), a text sent; the display's failure then.
Outcome SerialOutcome(const std::string& device, int32_t baud = 9600, bool keep = false) {
  CDisplayTable table;
  // The result of Add is dropped on purpose: the entry stays in the table even when its open
  // failed, so Send tries the open again and its answer and reason are the ones recorded.
  table.Add(device.c_str(), baud, 0, LinkKind::Serial, "1", keep);
  Outcome o;
  o.result = table.Send("1", "x");
  o.failure = table.Failure("1");
  o.probed = true;
  // Asked while the table is still alive. After a failed open the table holds nothing, so the
  // probe meets the device in the same state as the driver did.
  o.probe = platform::ProbeSerialDevice(device);
  return o;
}

// The TCP counterpart. It leaves probed false, which keeps the serial comparison in the loop away
// from these cases.
Outcome TcpOutcome(const char* host, int32_t port) {
  CDisplayTable table;
  table.Add(host, port, 0, LinkKind::Tcp, "1", false);
  Outcome o;
  o.result = table.Send("1", "x");
  o.failure = table.Failure("1");
  return o;
}

// One row of the table below. The failure is produced by a callable, so each device, holder or
// port is made only when its row's turn comes and is gone before the next row.
struct Case {
  const char* what;
  std::function<Outcome()> run;
  LinkFailureKind kind;
  std::string text;
};

}  // namespace

TEST(LinkFailureKinds, EachFailureOfAnOpenOrATextKeepsItsKindAndTheSystemsText) {
  testing_support::TempDir dir;
  testing_support::WriteFile(dir.File("plain"), "");
  const Case cases[] = {
      {"a device that is not there", [&] { return SerialOutcome(dir.File("ttyGone")); }, LinkFailureKind::NoSuchDevice,
       "No such file or directory"},
      {"a plain file", [&] { return SerialOutcome(dir.File("plain")); }, LinkFailureKind::NotSerialLine,
       "Inappropriate ioctl for device"},
      {"a device another table keeps open",
       [] {
         // The holder and the terminal live until this lambda returns, and the return value is
         // computed before they are destroyed. Both the text and the probe therefore find the
         // device held.
         PseudoTerminal pty;
         CDisplayTable holder;
         holder.Add(pty.SlavePath().c_str(), 9600, 0, LinkKind::Serial, "9", true);
         return SerialOutcome(pty.SlavePath());
       },
       LinkFailureKind::Busy, "Device or resource busy"},
      {"a speed the line does not take",
       [] {
         PseudoTerminal pty;
         return SerialOutcome(pty.SlavePath(), 0);
       },
       LinkFailureKind::SettingRefused, "Invalid argument"},
      {"a kept device whose cable is pulled",
       [] {
         PseudoTerminal pty;
         CDisplayTable table;
         table.Add(pty.SlavePath().c_str(), 9600, 0, LinkKind::Serial, "1", true);
         // Closed between Add and Send, so the open has already succeeded and the failure can only
         // come from the write. SerialOutcome has no room for a step at this point, so the outcome
         // is filled in by hand.
         pty.CloseMaster();
         Outcome o;
         o.result = table.Send("1", "x");
         o.failure = table.Failure("1");
         return o;
       },
       LinkFailureKind::WriteFailed, "Input/output error"},
      {"a converter port nobody listens on",
       [] { return TcpOutcome("127.0.0.1", testing_support::RefusedPort()); }, LinkFailureKind::Refused,
       "Connection refused"},
      {"a port number no converter has", [] { return TcpOutcome("127.0.0.1", 65536 + 1); },
       LinkFailureKind::SettingRefused, "Invalid argument"},
      {"an empty host", [] { return TcpOutcome("", 20108); }, LinkFailureKind::NameNotFound,
       "Misformatted domain name"},
  };
  for (const Case& c : cases) {
    const Outcome o = c.run();
    EXPECT_EQ(o.result, driver::core::kPortFailed) << c.what << ": every kind is the same answer";
    EXPECT_EQ(o.failure.kind, c.kind) << c.what;
    EXPECT_EQ(o.failure.text, c.text) << c.what;
    // The probe is given only the path, so it cannot meet a refused speed. That leaves three rows
    // to compare: the missing device, the plain file and the busy device.
    if (o.probed && c.kind != LinkFailureKind::SettingRefused && c.kind != LinkFailureKind::WriteFailed) {
      EXPECT_EQ(o.probe.availability, c.kind) << c.what << ": the probe names the open's kind";
      EXPECT_EQ(o.probe.reason, c.text) << c.what;
    }
  }
}

// Root may open a device whatever its mode says, so the open has to run as an ordinary user.
TEST(LinkFailureKinds, ADeviceThisUserMayNotOpenIsPermissionDenied) {
  testing_support::TestUser user;
  if (!user.Ok()) GTEST_SKIP() << user.Why();
  PseudoTerminal pty;
  ASSERT_EQ(chmod(pty.SlavePath().c_str(), 0600), 0);
  // Owner root together with mode 0600 leaves the test user neither read nor write access.
  ASSERT_EQ(chown(pty.SlavePath().c_str(), 0, 0), 0);
  std::string told;
  // The callable folds its three checks into a status, 0 only when all hold, and hands both texts
  // back through out, so a failed run shows what the open and the probe said.
  const int status = user.RunAs(
      [&](std::string& out) {
        const Outcome o = SerialOutcome(pty.SlavePath());
        out = o.failure.text + "|" + o.probe.reason;
        return o.result == driver::core::kPortFailed && o.failure.kind == LinkFailureKind::PermissionDenied &&
                       o.probe.availability == LinkFailureKind::PermissionDenied
                   ? 0
                   : 1;
      },
      told);
  EXPECT_EQ(status, 0) << told;
  EXPECT_EQ(told, "Permission denied|Permission denied");
}

// Works on DisplayLink directly: a table answers such a reset by connecting and sending the text
// once more, which would hide the state between the two tries.
TEST(LinkFailureKinds, AConnectionTheConverterResetsIsLost) {
  testing_support::EndingConverter converter;
  driver::link::DisplayLink link;
  ASSERT_TRUE(link.OpenTcpConnection("127.0.0.1", converter.Port()));
  ASSERT_TRUE(converter.Accept());
  const std::string frame(40, 'x');
  ASSERT_TRUE(link.Write(frame.data(), 40));
  // Reading the frame first proves that the write arrived, so the reset that follows belongs to a
  // connection that had worked.
  EXPECT_EQ(converter.ReadText(), frame);
  ASSERT_TRUE(converter.End(testing_support::ConnectionEnd::Reset));
  EXPECT_TRUE(link.ResetAfterWrite(2000)) << "the reset answers the text";
  EXPECT_EQ(link.LastFailure().kind, LinkFailureKind::ConnectionLost);
  EXPECT_EQ(link.LastFailure().text, "Connection reset by peer");
  // This write fails without a system call of its own to blame, so it must not replace the reason
  // recorded by the reset.
  EXPECT_FALSE(link.Write(frame.data(), 40)) << "nothing is open any more";
  EXPECT_EQ(link.LastFailure().kind, LinkFailureKind::ConnectionLost) << "nothing new to say: the reason stays";
}

// The firmware upload end to end: the upload core over the link library to display-sim's
// loader, on a pseudo-terminal and through converter-sim over TCP. The flash the display
// ends up with must be the first 8 KiB of the image.
#include <gtest/gtest.h>

#include "admin/core/firmware/zetlc_link.h"
#include "admin/core/firmware/upload_dialogue.h"
#include "tests/support/display_sim_process.h"
#include "tests/support/loopback_listener.h"
#include "tests/support/standin_process.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fw = admin::firmware;
using testing_support::DisplaySimProcess;
using testing_support::StandInProcess;
using testing_support::TempDir;

constexpr size_t kFlashSize = 8192;
constexpr int32_t kDisplaySpeed = 4800;

// An image whose first 8 KiB hold every byte value, many 0xFF and CR among them.
std::string FullImage() {
  std::string image(0x20000, '\x5A');
  uint32_t x = 12345;
  for (size_t i = 0; i < kFlashSize; ++i) {
    x = x * 1103515245u + 12345u;
    image[i] = static_cast<char>(i % 7 == 0 ? 0xFF : i % 11 == 0 ? 0x0D : (x >> 16) & 0xFF);
  }
  return image;
}

// Blocks 1, 2 and 100 hold data, the rest is erased: fast programming sends three blocks.
std::string SparseImage() {
  std::string image(0x20000, '\xFF');
  for (size_t i = 0; i < 64; ++i) image[i] = static_cast<char>(i * 4 + 1);
  image.replace(64, 64, std::string(64, '\x0D'));
  image.replace(99 * 64, 64, std::string(63, '\xFF') + "\x42");
  return image;
}

struct Outcome {
  fw::UploadResult result;
  std::vector<int> progress;
};

Outcome Upload(const fw::UploadConnection& connection, const std::string& image, bool fast) {
  fw::ZetlcLink link;
  Outcome outcome;
  fw::UploadHooks hooks;
  hooks.progress = [&outcome](int p) { outcome.progress.push_back(p); };
  hooks.fastProgramming = [fast] { return fast; };
  outcome.result = fw::UploadDialogue(link, std::move(hooks)).Run(connection, image);
  EXPECT_FALSE(link.HasLink()) << "the link is closed after the upload";
  return outcome;
}

fw::UploadConnection Serial(const std::string& name) {
  fw::UploadConnection c;
  c.comPortName = name;
  c.baudRate = kDisplaySpeed;
  return c;
}

fw::UploadConnection Tcp(int port) {
  fw::UploadConnection c;
  c.linkKind = settings_ini::LinkKind::Tcp;
  c.host = "127.0.0.1";
  c.tcpPort = port;
  c.baudRate = kDisplaySpeed;
  return c;
}

// Nobody holds the device: the upload's link is closed.
bool DeviceIsFree(const std::string& path) {
  fw::ZetlcLink probe;
  return probe.OpenComPort(path) == 0;
}

std::string DumpAfterExit(const std::string& log, const std::string& dump) {
  EXPECT_TRUE(testing_support::WaitForFileText(log, "flash written to")) << testing_support::ReadFile(log);
  return testing_support::ReadFile(dump);
}

TEST(UploadToDisplaySim, FastUploadOnAPseudoTerminal) {
  TempDir dir;
  DisplaySimProcess display({"--pty", dir.File("tty"), "--baud", std::to_string(kDisplaySpeed), "--flash-dump",
                             dir.File("flash.bin")},
                            dir.Path());
  ASSERT_TRUE(display.Started());
  const std::string image = SparseImage();
  // The name as the tool's port list gives it, with the Windows device prefix.
  const Outcome outcome = Upload(Serial("\\\\.\\" + display.Address()), image, true);
  ASSERT_TRUE(outcome.result.succeeded) << outcome.result.message << "\n" << display.LogText();
  EXPECT_EQ(outcome.result.message, "Прошивку успешно загружено.");
  EXPECT_EQ(outcome.progress.size(), 129u);
  EXPECT_EQ(DumpAfterExit(display.LogPath(), dir.File("flash.bin")), image.substr(0, kFlashSize));
  EXPECT_TRUE(DeviceIsFree(display.Address()));
}

TEST(UploadToDisplaySim, FastUploadThroughConverterToItsOwnDisplay) {
  TempDir dir;
  StandInProcess converter("converter-sim", {"--port", "0", "--baud", std::to_string(kDisplaySpeed), "--log",
                                             dir.File("converter.log"), "--flash-dump", dir.File("flash.bin")});
  ASSERT_TRUE(converter.Started());
  const std::string image = SparseImage();
  const Outcome outcome = Upload(Tcp(converter.Port()), image, true);
  ASSERT_TRUE(outcome.result.succeeded) << outcome.result.message << "\n"
                                        << testing_support::ReadFile(dir.File("converter.log"));
  EXPECT_EQ(DumpAfterExit(dir.File("converter.log"), dir.File("flash.bin")), image.substr(0, kFlashSize));
}

// The one full upload of the suite: 128 blocks at the loader's pace, about half a minute.
TEST(UploadToDisplaySim, FullUploadThroughConverterToADisplaySim) {
  TempDir dir;
  DisplaySimProcess display({"--pty", dir.File("tty"), "--baud", std::to_string(kDisplaySpeed), "--flash-dump",
                             dir.File("flash.bin")},
                            dir.Path());
  ASSERT_TRUE(display.Started());
  StandInProcess converter("converter-sim",
                           {"--port", "0", "--baud", std::to_string(kDisplaySpeed), "--serial", dir.File("tty")});
  ASSERT_TRUE(converter.Started());
  const std::string image = FullImage();
  const Outcome outcome = Upload(Tcp(converter.Port()), image, false);
  ASSERT_TRUE(outcome.result.succeeded) << outcome.result.message << "\n" << display.LogText();
  EXPECT_TRUE(display.WaitForLog("exit after 128 blocks written")) << display.LogText();
  EXPECT_EQ(DumpAfterExit(display.LogPath(), dir.File("flash.bin")), image.substr(0, kFlashSize));
}

TEST(UploadToDisplaySim, EachLoaderFaultGivesItsMessage) {
  struct Case {
    const char* fault;
    bool succeeds;
    std::string message;
  } cases[] = {
      {"identify:silent", false, fw::kUploadIdentifyFailed},
      {"identify:extra", false, fw::kUploadIdentifyFailed},
      {"erase:late:9000", true, fw::kUploadSucceeded},
      {"address:silent@1", false, "Ошибка подготовки записи по адресу:11141120dec"},
      {"data:wrong@2", false, "Ошибка записи по адресу:11141152 (dec)"},
      {"exit:silent", false, fw::kUploadExitFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    TempDir dir;
    DisplaySimProcess display({"--pty", dir.File("tty"), "--baud", std::to_string(kDisplaySpeed), "--fault", c.fault},
                              dir.Path());
    ASSERT_TRUE(display.Started());
    const Outcome outcome = Upload(Serial(display.Address()), SparseImage(), true);
    EXPECT_EQ(outcome.result.succeeded, c.succeeds);
    EXPECT_EQ(outcome.result.message, c.message) << display.LogText();
    EXPECT_TRUE(DeviceIsFree(display.Address())) << "closed after a failure too";
  }
}

TEST(UploadToDisplaySim, ALinkThatNeverOpensFailsAtTheIdentification) {
  TempDir dir;
  for (const fw::UploadConnection& c : {Serial(dir.File("no-such-port")), Tcp(testing_support::RefusedPort())}) {
    const Outcome outcome = Upload(c, SparseImage(), true);
    EXPECT_EQ(outcome.result.message, fw::kUploadIdentifyFailed);
    EXPECT_TRUE(outcome.progress.empty());
  }
}

}  // namespace

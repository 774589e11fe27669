// displayctl firmware upload: reads a firmware file as the firmware window does and writes
// it into a display through the same upload core. On a terminal the progress is a bar
// redrawn in place; into a file or a pipe it is one plain line per step.
#include <charconv>
#include <filesystem>
#include <iostream>

#include "admin/core/firmware/image_reader.h"
#include "admin/core/firmware/loader_protocol.h"
#include "admin/core/firmware/upload_dialogue.h"
#include "admin/core/firmware/zetlc_link.h"
#include "admin/core/tool_config.h"
#include "cli/check_report.h"
#include "cli/command.h"
#include "cli/failure.h"
#include "cli/firmware_upload.h"
#include "cli/translate.h"
#include "cli/upload_report.h"
#include "platform/ansi.h"
#include "platform/console.h"
#include "platform/interrupt.h"
#include "platform/serial_probe.h"

namespace cli {
namespace {

namespace fw = admin::firmware;

bool ParseNumber(const std::string& text, int32_t low, int32_t high, int32_t& number) {
  const char* end = text.data() + text.size();
  auto [stop, err] = std::from_chars(text.data(), end, number, 10);
  return !text.empty() && err == std::errc() && stop == end && number >= low && number <= high;
}

}  // namespace

std::string FirmwareUploadUsage() {
  return std::string("firmware upload FILE (--port DEV | --host HOST [--tcp-port N]) [--baud N] [--fast]\t") +
         Tr("write a firmware file into a display through its loader");
}

std::string FirmwareUploadDetails() {
  return std::string("--port DEV\t") + Tr("upload: the display's serial port") + "\n" +
         "--host HOST, --tcp-port N\t" + Tr("upload: the converter before the display (TCP port 20108 by default)") +
         "\n" + "--baud N\t" + Tr("upload: the display's own speed in bit/s (9600 by default, as a display is delivered)") + "\n" +
         "--fast\t" + Tr("upload: leave out the blocks that hold nothing (all 0xFF)") + "\n" +
         Tr("Ctrl-C stops an upload; the display then stays in its loader until a new upload brings it back.");
}

int FirmwareUpload(const std::vector<std::string>& args) {
  std::string file;
  std::string port;
  std::string host;
  fw::UploadConnection connection;  // at the speed of a display as delivered unless told
  bool tcpPortGiven = false;
  bool fast = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string text;
    if (arg == "--port") {
      if (!value(port) || port.empty()) return UsageError(Tr("--port needs a serial device"));
    } else if (arg == "--host") {
      if (!value(host) || host.empty()) return UsageError(Tr("--host needs an address"));
    } else if (arg == "--tcp-port") {
      if (!value(text) || !ParseNumber(text, 1, 65535, connection.tcpPort))
        return UsageError(Tr("--tcp-port needs a port from 1 to 65535"));
      tcpPortGiven = true;
    } else if (arg == "--baud") {
      if (!value(text) || !ParseNumber(text, 1, 4000000, connection.baudRate))
        return UsageError(Tr("--baud needs a speed in bit/s"));
    } else if (arg == "--fast") {
      fast = true;
    } else if (arg.starts_with("--") || !file.empty()) {
      return UsageError(Fill(Tr("unexpected argument \"%s\""), {arg}));
    } else {
      file = arg;
    }
  }
  if (file.empty()) return UsageError(Tr("firmware upload needs a file"));
  if (port.empty() == host.empty()) return UsageError(Tr("firmware upload needs either --port or --host"));
  if (tcpPortGiven && host.empty()) return UsageError(Tr("--tcp-port goes with --host"));
  connection.overTcp = !host.empty();
  connection.comPortName = platform::ansi::FromUtf8(port);
  connection.host = platform::ansi::FromUtf8(host);

  // The upload itself never looks at its openings: a port that does not open would only show
  // as a display that does not answer. Asked first, it is named with the reason.
  if (!connection.overTcp) {
    const platform::SerialProbe port = platform::ProbeSerialDevice(connection.comPortName);
    if (port.availability != platform::SerialAvailability::Free)
      return Fail(Fill(Tr("%s; nothing was sent"), {DeviceMessage(port)}));
  }

  const std::string fullPath = std::filesystem::absolute(file).lexically_normal().string();
  std::string key;
  if (!fw::IsPlainHexName(fullPath)) {
    std::string error;
    if (!admin::ToolConfig::LoadBesideProgram().FirmwareFileKey(key, error)) return Fail(error);
  }
  const fw::ImageReadResult image = fw::ReadImageFile(fullPath, key);
  if (image.outcome == fw::ImageReadOutcome::Unreadable) return Fail(fullPath + ": " + image.message);
  if (!image.Accepted()) {
    std::cout << image.message << "\n";
    return kExitFailed;
  }

  if (const size_t end = DataEndPastFlash(image.image); end > 0) {
    Tell(Fill(Tr("warning: the image holds data up to byte %s, but the display holds only the first %s bytes; "
                 "the rest is not written"),
              {std::to_string(end), std::to_string(::firmware::loader::kFlashSize)}));
  }

  fw::ZetlcLink link;
  UploadProgress progress(std::cerr, platform::console::StderrIsTerminal(), connection.baudRate);
  fw::UploadHooks hooks;
  hooks.progress = [&progress](int position) { progress.Position(position); };
  hooks.step = [&progress](fw::UploadStep step) { progress.Step(step); };
  hooks.fastProgramming = [fast] { return fast; };
  hooks.stopRequested = platform::interrupt::Requested;
  fw::UploadDialogue dialogue(link, std::move(hooks));
  // Ctrl-C ends the upload between two polls of the link, which is then closed.
  platform::interrupt::Catch();
  const fw::UploadResult result = dialogue.Run(connection, image.image);
  platform::interrupt::Release();
  progress.Finish();
  if (result.stopped) {
    return Fail(Tr("upload stopped; the display stays in its loader (it shows no texts) until a new upload "
                   "brings it back"),
                kExitInterrupted);
  }
  std::cout << result.message << "\n";
  return result.succeeded ? kExitOk : kExitFailed;
}

}  // namespace cli

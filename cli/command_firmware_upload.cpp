// displayctl firmware upload: reads a firmware file as the firmware window does and writes
// it into a display through the same upload core. On a terminal the progress is a bar
// redrawn in place; into a file or a pipe it is one plain line per step.
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <optional>

#include "admin/core/firmware/image_reader.h"
#include "admin/core/firmware/loader_protocol.h"
#include "admin/core/firmware/upload_dialogue.h"
#include "admin/core/firmware/zetlc_link.h"
#include "admin/core/tool_config.h"
#include "cli/check_report.h"
#include "cli/command.h"
#include "cli/failure.h"
#include "cli/firmware_upload.h"
#include "cli/option_parser.h"
#include "cli/translate.h"
#include "cli/upload_report.h"
#include "platform/ansi.h"
#include "platform/console.h"
#include "platform/interrupt.h"
#include "platform/serial_probe.h"

namespace cli {
namespace {

namespace fw = admin::firmware;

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
  OptionParser parser;
  std::optional<std::string> port, host;
  std::optional<std::int64_t> tcpPort, baudRate;
  bool fast = false;
  parser.Text("--port", port, Tr("--port needs a serial device"));
  parser.Text("--host", host, Tr("--host needs an address"));
  parser.Number("--tcp-port", 1, 65535, tcpPort, Tr("--tcp-port needs a port from 1 to 65535"));
  parser.Number("--baud", 1, 4000000, baudRate, Tr("--baud needs a speed in bit/s"));
  parser.Flag("--fast", fast);
  parser.MostWords(1);
  std::vector<std::string> words;
  std::string error;
  if (!parser.Parse(args, words, error)) return UsageError(error);
  if (words.empty()) return UsageError(Tr("firmware upload needs a file"));
  if (port.has_value() == host.has_value()) return UsageError(Tr("firmware upload needs either --port or --host"));
  if (tcpPort && !host) return UsageError(Tr("--tcp-port goes with --host"));
  fw::UploadConnection connection;  // at the speed of a display as delivered unless told
  connection.linkKind = host ? settings_ini::LinkKind::Tcp : settings_ini::LinkKind::Serial;
  connection.comPortName = platform::ansi::FromUtf8(port.value_or(""));
  connection.host = platform::ansi::FromUtf8(host.value_or(""));
  if (tcpPort) connection.tcpPort = static_cast<int32_t>(*tcpPort);
  if (baudRate) connection.baudRate = static_cast<int32_t>(*baudRate);

  // The upload itself never looks at its openings: a port that does not open would only show
  // as a display that does not answer. Asked first, it is named with the reason.
  if (connection.linkKind == settings_ini::LinkKind::Serial) {
    const platform::SerialProbe port = platform::ProbeSerialDevice(connection.comPortName);
    if (port.availability != platform::LinkFailureKind::None)
      return Fail(Fill(Tr("%s; nothing was sent"), {DeviceMessage(port)}));
  }

  const std::string fullPath = std::filesystem::absolute(words[0]).lexically_normal().string();
  std::string key;
  if (!fw::IsPlainHexName(fullPath) && !admin::ToolConfig::LoadBesideProgram().FirmwareFileKey(key, error))
    return Fail(error);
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

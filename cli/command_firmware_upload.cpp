// displayctl firmware upload: reads a firmware file as the firmware window does and writes
// it into a display through the same upload core, with a progress bar on the terminal.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "admin/core/firmware/zetlc_link.h"
#include "admin/core/firmware/image_reader.h"
#include "admin/core/firmware/upload_dialogue.h"
#include "admin/core/tool_config.h"
#include "cli/command.h"
#include "cli/firmware_upload.h"
#include "platform/ansi.h"

namespace cli {
namespace {

namespace fw = admin::firmware;

constexpr int kBarWidth = 32;

bool ParseNumber(const std::string& text, int32_t low, int32_t high, int32_t& number) {
  const char* end = text.data() + text.size();
  auto [stop, err] = std::from_chars(text.data(), end, number, 10);
  return !text.empty() && err == std::errc() && stop == end && number >= low && number <= high;
}

// Redrawn in place, only when the bar grows, so that a log of the output stays short.
void DrawProgress(int position) {
  static int drawn = -1;
  const int filled = position * kBarWidth / fw::kUploadProgressMax;
  if (filled == drawn && position != fw::kUploadProgressMax) return;
  drawn = filled;
  std::fprintf(stderr, "\r[%s%s] %3d/%d", std::string(filled, '#').c_str(),
               std::string(kBarWidth - filled, '.').c_str(), position, fw::kUploadProgressMax);
  std::fflush(stderr);
}

int Failed(const std::string& message) {
  std::cerr << "displayctl: " << message << "\n";
  return kExitFailed;
}

}  // namespace

int FirmwareUpload(const std::vector<std::string>& args) {
  std::string file;
  std::string port;
  std::string host;
  fw::UploadConnection connection;
  connection.baudRate = 4800;  // the display's speed when settings.ini says nothing else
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
      if (!value(port) || port.empty()) return UsageError("--port needs a serial device");
    } else if (arg == "--host") {
      if (!value(host) || host.empty()) return UsageError("--host needs an address");
    } else if (arg == "--tcp-port") {
      if (!value(text) || !ParseNumber(text, 1, 65535, connection.tcpPort))
        return UsageError("--tcp-port needs a port from 1 to 65535");
      tcpPortGiven = true;
    } else if (arg == "--baud") {
      if (!value(text) || !ParseNumber(text, 1, 4000000, connection.baudRate))
        return UsageError("--baud needs a speed in bit/s");
    } else if (arg == "--fast") {
      fast = true;
    } else if (arg.starts_with("--") || !file.empty()) {
      return UsageError("unexpected argument \"" + arg + "\"");
    } else {
      file = arg;
    }
  }
  if (file.empty()) return UsageError("firmware upload needs a file");
  if (port.empty() == host.empty()) return UsageError("firmware upload needs either --port or --host");
  if (tcpPortGiven && host.empty()) return UsageError("--tcp-port goes with --host");
  connection.overTcp = !host.empty();
  connection.comPortName = platform::ansi::FromUtf8(port);
  connection.host = platform::ansi::FromUtf8(host);

  const std::string fullPath = std::filesystem::absolute(file).lexically_normal().string();
  std::string key;
  if (!fw::IsPlainHexName(fullPath)) {
    std::string error;
    if (!admin::ToolConfig::LoadBesideProgram().FirmwareFileKey(key, error)) return Failed(error);
  }
  const fw::ImageReadResult image = fw::ReadImageFile(fullPath, key);
  if (image.outcome == fw::ImageReadOutcome::Unreadable) return Failed(fullPath + ": " + image.message);
  if (!image.Accepted()) {
    std::cout << image.message << "\n";
    return kExitFailed;
  }

  fw::ZetlcLink link;
  fw::UploadHooks hooks;
  hooks.progress = DrawProgress;
  hooks.fastProgramming = [fast] { return fast; };
  fw::UploadDialogue dialogue(link, std::move(hooks));
  DrawProgress(0);
  const fw::UploadResult result = dialogue.Run(connection, image.image);
  std::fputc('\n', stderr);
  std::cout << result.message << "\n";
  return result.succeeded ? kExitOk : kExitFailed;
}

}  // namespace cli

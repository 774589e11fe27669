// displayctl firmware: checks a firmware file as the firmware window reads it, and makes
// encoded (.firmcd) files with the configured key.
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "admin/core/firmware/image_encoder.h"
#include "admin/core/firmware/image_reader.h"
#include "admin/core/tool_config.h"
#include "cli/command.h"
#include "cli/failure.h"
#include "cli/firmware_upload.h"
#include "cli/option_parser.h"
#include "cli/translate.h"
#include "platform/atomic_file.h"
#include "platform/file_read.h"

namespace cli {
namespace {

namespace fw = admin::firmware;

// The firmware key from DisplayAdmin.conf beside the program.
bool ConfiguredKey(std::string& key, std::string& error) {
  return admin::ToolConfig::LoadBesideProgram().FirmwareFileKey(key, error);
}

// firmware check FILE [--image OUT]
int Check(const std::vector<std::string>& args) {
  OptionParser parser;
  std::optional<std::string> imagePath;
  parser.Text("--image", imagePath, Tr("--image needs a file name"));
  parser.MostWords(1);
  std::vector<std::string> words;
  std::string error;
  if (!parser.Parse(args, words, error)) return UsageError(error);
  if (words.empty()) return UsageError(Tr("firmware check needs a file"));

  // The success text carries the full path, as the file dialog gives it.
  const std::string fullPath = std::filesystem::absolute(words[0]).lexically_normal().string();
  std::string key;
  if (!fw::IsPlainHexName(fullPath) && !ConfiguredKey(key, error)) return Fail(error);
  const fw::ImageReadResult result = fw::ReadImageFile(fullPath, key);
  if (result.outcome == fw::ImageReadOutcome::Unreadable) return Fail(fullPath + ": " + result.message);
  std::cout << result.message << "\n";
  if (!result.Accepted()) return kExitFailed;
  if (imagePath && !platform::WriteFileAtomically(*imagePath, result.image, error))
    return Fail(*imagePath + ": " + error);
  return kExitOk;
}

// firmware encode IN.hex OUT.firmcd
int Encode(const std::vector<std::string>& args) {
  OptionParser parser;
  std::vector<std::string> words;
  std::string error;
  if (!parser.Parse(args, words, error)) return UsageError(error);
  if (words.size() != 2) return UsageError(Tr("firmware encode needs an input and an output file"));
  const std::string& in = words[0];
  const std::string& out = words[1];
  std::string hexBytes;
  if (platform::ReadRegularFile(in, fw::kMaxFirmwareFileSize, hexBytes, error) != platform::FileReadStatus::Read)
    return Fail(in + ": " + error);
  // Only files the window would accept are encoded: a faulty record is reported now,
  // not by the display's technician later.
  const fw::ImageReadResult check = fw::ReadImage(in + ".hex", hexBytes, {});
  if (!check.Accepted()) return Fail(in + ": " + check.message);
  std::string key;
  if (!ConfiguredKey(key, error)) return Fail(error);
  if (!platform::WriteFileAtomically(out, fw::EncodeFirmwareFile(hexBytes, key), error)) {
    return Fail(out + ": " + error);
  }
  return kExitOk;
}

struct Subcommand {
  const char* name;
  int (*run)(const std::vector<std::string>& args);
};

constexpr Subcommand kSubcommands[] = {
    {"check", Check},
    {"encode", Encode},
    {"upload", FirmwareUpload},
};

int Run(const std::vector<std::string>& args) {
  if (args.empty()) return UsageError(Tr("firmware needs a subcommand"));
  for (const Subcommand& sub : kSubcommands) {
    if (args[0] == sub.name) return sub.run(std::vector<std::string>(args.begin() + 1, args.end()));
  }
  return UsageError(Fill(Tr("unknown firmware subcommand \"%s\""), {args[0]}));
}

const CommandRegistrar registrar({
    "firmware",
    std::string("firmware check FILE [--image OUT]\t") + Tr("read a firmware file as the firmware window does") +
        "\nfirmware encode IN.hex OUT.firmcd\t" + Tr("make an encoded file with the configured key") + "\n" +
        FirmwareUploadUsage(),
    Run,
    std::string("--image OUT\t") + Tr("check: write the image read (128 KiB) to OUT") + "\n" + FirmwareUploadDetails(),
});

}  // namespace
}  // namespace cli

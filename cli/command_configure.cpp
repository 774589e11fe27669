// displayctl configure: sets a converter's address, mask and serial framing by its MAC, as
// the tool's search window does: search, send the configuration datagram to the row of
// that MAC, search again 3 s later and show what the converter now reports.
// It broadcasts: run it only on a network where that is wanted.
#include <cctype>
#include <cstdint>
#include <iostream>
#include <optional>

#include "admin/core/discovery/configuration.h"
#include "admin/core/discovery/converter_search.h"
#include "admin/core/discovery/datagrams.h"
#include "admin/core/tool_config.h"
#include "cli/command.h"
#include "cli/converter_search.h"
#include "cli/failure.h"
#include "cli/option_parser.h"
#include "cli/translate.h"

namespace cli {
namespace {

using namespace admin::discovery;

// Six pairs of hexadecimal digits, separated by one of " :-" or not at all; "" when malformed.
std::string MacTextFromArgument(const std::string& text) {
  std::string digits;
  for (const char c : text) {
    if (std::isxdigit(static_cast<unsigned char>(c))) {
      digits += c;
    } else if ((c == ' ' || c == ':' || c == '-') && digits.size() % 2 == 0 && !digits.empty()) {
      continue;
    } else {
      return "";
    }
  }
  if (digits.size() != 12) return "";
  std::string spaced;
  for (size_t i = 0; i < digits.size(); i += 2) spaced += digits.substr(i, 2) + " ";
  const MacAddress mac = MacBytesFromText(spaced);
  return BytesToHexText(std::string_view(reinterpret_cast<const char*>(mac.data()), mac.size()), 0);
}

int Usage(const std::string& message) { return UsageError("configure: " + message); }

uint32_t SentBaudRate(const std::string& datagram) {
  const auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(datagram[i])); };
  return byte(29) | byte(30) << 8 | byte(31) << 16;
}

bool ReportsWhatWasSent(const FoundDevice& row, const ConfigurationFields& sent, const std::string& datagram) {
  return row.address == sent.address && row.mask == sent.mask && row.BaudRate() == SentBaudRate(datagram) &&
         row.LineControl() == static_cast<uint8_t>(datagram[32]);
}

int RunConfigure(const std::vector<std::string>& args) {
  OptionParser parser;
  std::optional<std::string> address, mask, baudRate, framingText;
  std::optional<std::int64_t> waitMs;
  parser.Text("--ip", address);
  parser.Text("--mask", mask);
  parser.Text("--baud", baudRate);
  parser.Text("--framing", framingText);
  AddWaitOption(parser, waitMs);
  parser.MostWords(1);
  std::vector<std::string> words;
  std::string error;
  if (!parser.Parse(args, words, error)) return Usage(error);
  if (words.empty()) return Usage(Tr("expected the converter's MAC address"));
  const std::string requestedMac = MacTextFromArgument(words[0]);
  if (requestedMac.empty()) return Usage(Fill(Tr("\"%s\" is not a MAC address like 00:1A:2B:3C:4D:5E"), {words[0]}));
  Framing framing;
  if (framingText && !ParseFramingText(*framingText, framing))
    return Usage(Tr("--framing takes data bits, parity N/O/E/M/S and stop bits, like 8N1"));
  if (!address || !mask) return Usage(Tr("--ip and --mask are required"));

  const admin::ToolConfig config = admin::ToolConfig::LoadBesideProgram();
  ConverterSearch search;
  if (!search.Open(error) || !search.Search(WaitMs(waitMs), error)) return Fail(error);
  const FoundDevice* row = search.List().Find(requestedMac);
  if (row == nullptr) return Fail(Fill(Tr("converter %s did not answer the search"), {requestedMac.substr(0, 17)}));

  // Unset serial values stay as the converter reported them, as the window's boxes show them.
  ConfigurationFields fields;
  fields.address = *address;
  fields.mask = *mask;
  fields.baudRate = baudRate.value_or(std::to_string(row->BaudRate()));
  fields.framing = framingText ? framing : FramingFromLineControl(row->LineControl());
  const std::string macText = row->macText;
  const ConfigurationOutcome outcome = PrepareConfiguration(&macText, fields, config);
  switch (outcome.result) {
    case ConfigurationResult::InvalidAddress: return Fail(std::string(kInvalidAddressMessage) + " (" + fields.address + ")");
    case ConfigurationResult::Failed: return Fail(outcome.error);
    case ConfigurationResult::NoRowChosen: return Fail(Tr("no converter chosen"));
    case ConfigurationResult::Ready: break;
  }
  if (!search.Send(outcome.datagram, error)) return Fail(error);
  std::cout << Fill(Tr("sent to %s: %s mask %s, %s bit/s, %s"),
                    {macText.substr(0, 17), fields.address, fields.mask, std::to_string(SentBaudRate(outcome.datagram)),
                     FramingText(fields.framing)})
            << "\n";

  // Only an answer given after the configuration counts.
  search.Wait(kResearchDelayMs);
  search.List().Clear();
  if (!search.Search(WaitMs(waitMs), error)) return Fail(error);
  row = search.List().Find(macText);
  if (row == nullptr)
    return Fail(Fill(Tr("converter %s did not answer after the configuration"), {macText.substr(0, 17)}));
  PrintDeviceTable({*row});
  if (!ReportsWhatWasSent(*row, fields, outcome.datagram)) {
    return Fail(Tr("the converter did not take the configuration (check the access code in DisplayAdmin.conf)"));
  }
  return kExitOk;
}

const CommandRegistrar registrar({
    "configure",
    std::string("configure MAC --ip A --mask M [--baud N] [--framing 8N1] [--wait MS]\t") +
        Tr("set a converter's address, mask and serial line by UDP broadcast"),
    RunConfigure,
    std::string("MAC\t") + Tr("the converter's MAC address, as discover shows it (00:1A:2B:3C:4D:5E also does)") + "\n" +
        "--ip A, --mask M\t" + Tr("the converter's new address and mask") + "\n" +
        "--baud N\t" + Tr("the serial speed in bit/s (default: as the converter reports it)") + "\n" +
        "--framing 8N1\t" + Tr("data bits, parity N/O/E/M/S, stop bits (default: as reported)") + "\n" +
        "--wait MS\t" + Tr("wait MS milliseconds for answers to each search (default 1000)"),
});

}  // namespace
}  // namespace cli

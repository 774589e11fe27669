#include "admin/core/discovery/configuration.h"

#include "admin/core/discovery/datagrams.h"
#include "admin/core/discovery/dotted_address.h"
#include "admin/core/discovery/integer_text.h"

namespace admin::discovery {
namespace {
ConfigurationOutcome Outcome(ConfigurationResult result, std::string error = {}) {
  ConfigurationOutcome outcome;
  outcome.result = result;
  outcome.error = std::move(error);
  return outcome;
}
}  // namespace

ConfigurationOutcome PrepareConfiguration(const std::string* macText, ConfigurationFields& fields,
                                          const ToolConfig& config) {
  if (macText == nullptr) {
    fields.address.clear();
    fields.mask.clear();
    return Outcome(ConfigurationResult::NoRowChosen);
  }
  std::string error;
  DottedAddress address;
  if (!ParseDottedAddress(fields.address, kAddressLimit, address, error)) {
    return Outcome(ConfigurationResult::Failed, error);
  }
  fields.address = address.text;
  if (address.parts[0] == 0 || address.parts[3] == 0) return Outcome(ConfigurationResult::InvalidAddress);

  ConfigurationValues values;
  values.mac = MacBytesFromText(*macText);
  std::string accessCode;
  if (!config.ConverterAccessCode(accessCode, error)) return Outcome(ConfigurationResult::Failed, error);
  values.accessCode = accessCode;
  values.address = address.parts;
  int32_t baudRate = 0;
  if (!TextToInt32(fields.baudRate, baudRate, error)) return Outcome(ConfigurationResult::Failed, error);
  values.baudRate = static_cast<uint32_t>(baudRate);
  values.lineControl = LineControlByte(fields.framing);
  DottedAddress mask;
  if (!ParseDottedAddress(fields.mask, kMaskLimit, mask, error)) return Outcome(ConfigurationResult::Failed, error);
  values.mask = mask.parts;
  fields.mask = mask.text;

  ConfigurationOutcome outcome = Outcome(ConfigurationResult::Ready);
  outcome.datagram = BuildConfigurationDatagram(values);
  return outcome;
}

}  // namespace admin::discovery

// The XML documents the equipment library hands the driver: the connection parameters of
// ConnectEquipment and EquipmentTest, and the application information. A document that
// parses is written again and reads back as the same tree (the writer's escaping against
// the reader); connection parameters that are read are within their ranges and survive the
// way back through the settings page's values; a document that is refused leaves the
// settings as they were and names its fault.
#include <string>

#include "driver/equipment/connection_settings.h"
#include "driver/equipment/equipment_documents.h"
#include "fuzz/fuzz_check.h"
#include "platform/xml.h"

namespace {

using namespace driver::equipment;
using platform::xml::Element;

bool SameTree(const Element& a, const Element& b) {
  if (a.name != b.name || a.attributes != b.attributes || a.text != b.text || a.children.size() != b.children.size())
    return false;
  for (size_t i = 0; i < a.children.size(); ++i)
    if (!SameTree(a.children[i], b.children[i])) return false;
  return true;
}

bool SameSettings(const ConnectionSettings& a, const ConnectionSettings& b) {
  return a.way == b.way && a.port == b.port && a.speed == b.speed && a.host == b.host && a.tcpPort == b.tcpPort &&
         a.keepConnection == b.keepConnection && a.codePage == b.codePage && a.alignment == b.alignment &&
         a.logicalNumber == b.logicalNumber && a.settingsFile == b.settingsFile;
}

// The parameters as the library hands back what the settings page stored.
std::string ParametersOf(const ConnectionSettings& settings) {
  namespace p = parameter;
  Element root("Parameters");
  for (std::string_view name : {p::kConnectionType, p::kPort, p::kSpeed, p::kHost, p::kTcpPort, p::kKeepConnection,
                                p::kCodePage, p::kAlignment, p::kLogicalNumber, p::kSettingsFile})
    root.Add(Element("Parameter")).Set("Name", std::string(name)).Set("Value", ParameterValue(settings, name));
  return platform::xml::Write(root);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string document(reinterpret_cast<const char*>(data), size);

  Element root;
  platform::xml::ParseError fault;
  const bool parsed = platform::xml::Parse(document, root, fault);
  std::string error;
  FUZZ_CHECK(CheckXml(document, error) == parsed);
  FUZZ_CHECK(parsed == error.empty());
  if (parsed) {
    Element again;
    FUZZ_CHECK(platform::xml::Parse(platform::xml::Write(root), again, fault));
    FUZZ_CHECK(SameTree(root, again));
  } else {
    FUZZ_CHECK(!fault.reason.empty());
  }

  const ConnectionSettings defaults;
  ConnectionSettings settings;
  error.clear();
  if (!ReadConnectionParameters(document, settings, error)) {
    FUZZ_CHECK(!error.empty());
    FUZZ_CHECK(SameSettings(settings, defaults));
    return 0;
  }
  FUZZ_CHECK(parsed && root.name == "Parameters");
  FUZZ_CHECK(settings.speed > 0 && settings.tcpPort >= 1 && settings.tcpPort <= 65535);
  FUZZ_CHECK(!settings.port.empty() && !settings.host.empty());
  ConnectionSettings back;
  FUZZ_CHECK(ReadConnectionParameters(ParametersOf(settings), back, error));
  FUZZ_CHECK(SameSettings(settings, back));
  return 0;
}

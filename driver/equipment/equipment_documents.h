#pragma once
// The XML documents the driver exchanges with the equipment library: the driver's description,
// its settings page, the display's options, the additional actions, and the connection
// parameters and application information it is given. Written and read through platform/xml.
#include <string>
#include <vector>

#include "driver/equipment/connection_settings.h"

namespace driver::equipment {

inline constexpr int32_t kInterfaceRevision = 4008;  // requirements 4.8
inline constexpr const char* kEquipmentTypeRussian = "ДисплейПокупателя";
inline constexpr const char* kEquipmentTypeEnglish = "CustomerDisplay";
inline constexpr int32_t kColumns = 20;
inline constexpr int32_t kRows = 2;

// What the description names of the system the driver runs on ("Linux x86-64").
struct DriverEnvironment {
  std::string system;
  std::string driverVersion;
};

std::string DriverDescriptionXml(const DriverEnvironment& environment);
// The settings page; `serialPorts` are the computer's serial ports, offered as a list.
std::string SettingsPageXml(const std::vector<std::string>& serialPorts);
std::string CustomerDisplayOptionsXml();
std::string AdditionalActionsXml();

// Whether the text names the customer display, in either language.
bool IsCustomerDisplayType(const std::string& type);

// Reads <Parameters><Parameter Name=".." Value=".."/>...</Parameters> over the defaults;
// unknown names are ignored. False, with a Russian text naming the fault, when the XML does
// not parse or a value cannot be read.
bool ReadConnectionParameters(const std::string& xml, ConnectionSettings& settings, std::string& error);

// Whether an XML document parses; false with a Russian text naming the fault.
bool CheckXml(const std::string& xml, std::string& error);

}  // namespace driver::equipment

#pragma once
// What the equipment library accepts of a driver's XML: each document parsed with a real
// parser (platform/xml) and checked against the element and attribute names of the library's
// formats, so that a driver whose XML only agrees with itself fails here.
#include <string>

namespace onec_host {

enum class EquipmentDocument { DriverDescription, Settings, Actions, CustomerDisplayOptions };

// True when `xml` begins with the XML declaration, parses, and holds only the elements and
// attributes of its format with every one the library needs; else false with the reason.
bool CheckEquipmentDocument(EquipmentDocument kind, const std::string& xml, std::string& error);

}  // namespace onec_host

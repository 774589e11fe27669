/*
 * Validates a driver's XML against a tree of constant format tables. The entry function checks the
 * declaration, parses the text, picks the table for the document kind, and hands both roots to a
 * recursive walk that compares element and table level by level. The first mismatch ends the walk,
 * so the error text describes one problem even if the document has more.
 */
#include "sim/onec-host/equipment_documents_check.h"

#include <set>
#include <vector>

#include "platform/xml.h"

namespace onec_host {
namespace {

using platform::xml::Element;

// One element's rules. Every attribute named in `required` must be present and no other may
// appear, so there is no way here to state an optional one. Children are pointers to other tables,
// which must live as long as this one.
struct Format {
  std::string element;
  std::set<std::string> required;
  std::set<std::string> booleans;  // of the required, those that are "true" or "false"
  std::vector<const Format*> children;
  bool textAllowed = false;
};

// The tables run from leaf to root, because a parent takes the address of a child that must
// already be declared.
const Format kItem{"Item", {"Value"}, {}, {}, true};
const Format kChoiceList{"ChoiceList", {}, {}, {&kItem}};
const Format kParameter{"Parameter", {"Name", "Caption", "TypeValue", "DefaultValue", "ReadOnly", "Description"},
                        {"ReadOnly"}, {&kChoiceList}};
const Format kGroup{"Group", {"Caption"}, {}, {&kParameter}};
const Format kPage{"Page", {"Caption"}, {}, {&kGroup}};
const Format kSettings{"Settings", {}, {}, {&kPage}};
const Format kAction{"Action", {"Name", "Caption"}, {}, {}};
const Format kActions{"Actions", {}, {}, {&kAction}};
const Format kDescription{"DriverDescription",
                          {"Name", "Description", "EquipmentType", "IntegrationComponent", "MainDriverInstalled",
                           "DriverVersion", "IntegrationComponentVersion", "IsEmulator", "LocalizationSupported",
                           "AutoSetup", "DownloadURL", "EnvironmentInformation", "LogIsEnabled", "LogPath"},
                          {"IntegrationComponent", "MainDriverInstalled", "IsEmulator", "LocalizationSupported",
                           "AutoSetup", "LogIsEnabled"},
                          {}};
const Format kOptions{"CustomerDisplayOptions",
                      {"Columns", "Rows", "DisplayText", "DisplayGraphics", "DisplayQRCode", "DisplayHTML",
                       "DisplayStatus", "DisplayWorkplaceStatus", "DisplayInteractiveMode"},
                      {"DisplayText", "DisplayGraphics", "DisplayQRCode", "DisplayHTML", "DisplayStatus",
                       "DisplayWorkplaceStatus", "DisplayInteractiveMode"},
                      {}};

bool Blank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

// Checks attributes, then text, then children, going down depth first. How often a child occurs is
// not checked: an empty Settings passes, and so does one with several Page elements.
bool Check(const Element& element, const Format& format, std::string& error) {
  if (element.name != format.element) {
    error = "<" + element.name + "> where <" + format.element + "> belongs";
    return false;
  }
  std::set<std::string> seen;
  for (const auto& [name, value] : element.attributes) {
    if (!format.required.count(name)) {
      error = "<" + element.name + "> has the unknown attribute " + name;
      return false;
    }
    // The spelling must match exactly, so "True" or "1" is rejected.
    if (format.booleans.count(name) && value != "true" && value != "false") {
      error = "<" + element.name + "> " + name + "=\"" + value + "\" is no boolean";
      return false;
    }
    seen.insert(name);
  }
  // The set iterates in sorted order, so a Parameter without Name and Caption is reported as
  // lacking Caption.
  for (const std::string& name : format.required)
    if (!seen.count(name)) {
      error = "<" + element.name + "> lacks the attribute " + name;
      return false;
    }
  // Whitespace between child elements counts as blank, so indented documents pass.
  if (!format.textAllowed && !Blank(element.text)) {
    error = "<" + element.name + "> holds text";
    return false;
  }
  for (const Element& child : element.children) {
    const Format* childFormat = nullptr;
    for (const Format* f : format.children)
      if (f->element == child.name) childFormat = f;
    if (childFormat == nullptr) {
      error = "<" + child.name + "> inside <" + element.name + ">";
      return false;
    }
    if (!Check(child, *childFormat, error)) return false;
  }
  return true;
}

}  // namespace

bool CheckEquipmentDocument(EquipmentDocument kind, const std::string& xml, std::string& error) {
  // Searching backwards from position 0 can match only at the very start, so even one space before
  // the declaration fails.
  if (xml.rfind("<?xml", 0) != 0) {
    error = "the document does not begin with the XML declaration";
    return false;
  }
  Element root;
  platform::xml::ParseError fault;
  if (!platform::xml::Parse(xml, root, fault)) {
    error = "not well formed: line " + std::to_string(fault.line) + ", column " + std::to_string(fault.column) + ": " +
            fault.reason;
    return false;
  }
  // The last branch takes every kind not named before it, so a new enumerator needs its own branch
  // or it is checked against kOptions.
  const Format* format = kind == EquipmentDocument::DriverDescription ? &kDescription
                         : kind == EquipmentDocument::Settings        ? &kSettings
                         : kind == EquipmentDocument::Actions         ? &kActions
                                                                      : &kOptions;
  return Check(root, *format, error);
}

}  // namespace onec_host

/*
 * Calls a display driver's methods through a native session and records each call as a text line.
 * Each public method builds an argument list in the driver's parameter order and passes it to
 * Step, which calls Invoke, logs the answer and asks for the last error after a "false". Methods
 * that answer a number or a version go to Invoke directly, since Step takes only "true" as
 * success. Results come back in the `shown` field of the arguments, from which device ids and XML
 * documents are then read. A failed XML check also clears a flag that stays cleared for the life
 * of the object.
 */
#include "sim/onec-host/equipment_library.h"

#include "platform/unicode_text.h"
#include "platform/xml.h"
#include "sim/onec-host/equipment_documents_check.h"

namespace onec_host {
namespace {

using namespace native_abi;
using platform::unicode::Utf16ToUtf8;
using platform::unicode::Utf8ToUtf16;

constexpr const char* kEquipmentType = "ДисплейПокупателя";

// Makes an input argument: `out` is false and the UTF-8 text becomes UTF-16, the form the driver's
// strings take.
EquipmentLibrary::Argument In(const std::string& text) { return {false, Utf8ToUtf16(text), {}}; }

}  // namespace

// Writes one Parameter element per pair in the order given. Names and values travel as attributes,
// so they need not be known to this code.
std::string EquipmentLibrary::ParametersXml(const EquipmentParameters& parameters) {
  platform::xml::Element root("Parameters");
  for (const auto& [name, value] : parameters) root.Add(platform::xml::Element("Parameter")).Set("Name", name).Set("Value", value);
  return platform::xml::Write(root);
}

// Converts arguments to variants, calls the method by its name in the chosen language, and
// converts the result to text. Returns false only if the call itself failed; a method that
// answered "false" still returns true here. The variants point into the arguments' own strings, so
// those strings must not change or move until the last loop is done.
bool EquipmentLibrary::Invoke(std::u16string_view english, std::u16string_view russian,
                              std::vector<EquipmentLibrary::Argument>& arguments, std::string& answer) {
  std::vector<Variant> values(arguments.size(), EmptyVariant());
  // Outputs stay empty variants for the driver to fill.
  for (size_t i = 0; i < arguments.size(); ++i)
    if (!arguments[i].out) SetString(values[i], arguments[i].text);
  Variant result = EmptyVariant();
  std::string error;
  const std::u16string name(english_ ? english : russian);
  if (!session_.CallFunction(name, values.data(), static_cast<long>(values.size()), result, error)) {
    answer = "call failed: " + error;
    for (Variant& v : values) session_.TakeValue(v);
    return false;
  }
  answer = session_.TakeValue(result);
  // The pointer, not the text, decides who owns a string: an input whose variant still points at
  // the host's buffer is skipped, while one the driver replaced is taken like an output.
  for (size_t i = 0; i < arguments.size(); ++i) {
    // Inputs stay the host's own; what the driver put anywhere else is its to give back.
    if (!arguments[i].out && values[i].type == kPwstr && ValueAs<Char16*>(values[i]) == arguments[i].text.data()) continue;
    arguments[i].shown = session_.TakeValue(values[i]);
  }
  return true;
}

// `shownArguments` serves only the log and never reaches the driver. A successful Open whose
// output is 1 is logged as "Open(): true | 1".
bool EquipmentLibrary::Step(std::u16string_view english, std::u16string_view russian, std::vector<EquipmentLibrary::Argument>& arguments,
                            const std::string& shownArguments) {
  std::string answer;
  const bool called = Invoke(english, russian, arguments, answer);
  std::string line = Utf16ToUtf8(english_ ? english : russian) + "(" + shownArguments + "): " + answer;
  for (const Argument& a : arguments)
    if (a.out) line += " | " + a.shown;
  lines_.push_back(line);
  // Only a method that ran and answered "false" has an error to ask for; after a failed call the
  // line already holds the reason. The text is dropped here because LastError logs it itself.
  if (called && answer == "false") {
    std::string text;
    LastError(text);
  }
  return called && answer == "true";
}

// Uses Invoke and not Step, because Step calls this method after a "false" and the two could then
// call each other without end. If the call fails, it returns -1 and leaves `text` as it was.
int32_t EquipmentLibrary::LastError(std::string& text) {
  std::vector<EquipmentLibrary::Argument> arguments(1);
  arguments[0].out = true;
  std::string answer;
  if (!Invoke(u"GetLastError", u"ПолучитьОшибку", arguments, answer)) {
    lines_.push_back(Utf16ToUtf8(english_ ? u"GetLastError" : u"ПолучитьОшибку") + ": " + answer);
    return -1;
  }
  text = arguments[0].shown;
  lines_.push_back(Utf16ToUtf8(english_ ? u"GetLastError" : u"ПолучитьОшибку") + ": " + answer + " " + text);
  return static_cast<int32_t>(std::stol(answer));
}

// `kind` is an EquipmentDocument passed as int, which keeps that enum out of the class header.
// Nothing sets documentsPassed_ back to true, so one bad document marks the whole run.
bool EquipmentLibrary::CheckDocument(int kind, const std::string& xml) {
  std::string error;
  if (CheckEquipmentDocument(static_cast<EquipmentDocument>(kind), xml, error)) return true;
  lines_.push_back("XML check failed: " + error);
  documentsPassed_ = false;
  return false;
}

// The answer is a number, which Step would treat as failure, so the call is logged here.
bool EquipmentLibrary::InterfaceRevision(int32_t& revision) {
  std::vector<EquipmentLibrary::Argument> none;
  std::string answer;
  const bool called = Invoke(u"GetInterfaceRevision", u"ПолучитьРевизиюИнтерфейса", none, answer);
  lines_.push_back(Utf16ToUtf8(english_ ? u"GetInterfaceRevision" : u"ПолучитьРевизиюИнтерфейса") + ": " + answer);
  // Only digits may reach the conversion: an empty answer, "-1" or "4.2" returns false and leaves
  // `revision` unchanged.
  if (!called || answer.empty() || answer.find_first_not_of("0123456789") != std::string::npos) return false;
  revision = std::stoi(answer);
  return true;
}

bool EquipmentLibrary::Description() {
  std::vector<EquipmentLibrary::Argument> arguments(1);
  arguments[0].out = true;
  // The order matters: the output is filled by Step, so the document is checked only after the
  // method answered true.
  return Step(u"GetDescription", u"ПолучитьОписание", arguments, "") &&
         CheckDocument(static_cast<int>(EquipmentDocument::DriverDescription), arguments[0].shown);
}

// Whatever the driver answers is accepted and logged; only a failed call gives false.
bool EquipmentLibrary::VersionNumber() {
  std::vector<EquipmentLibrary::Argument> none;
  std::string answer;
  const bool called = Invoke(u"GetVersionNumber", u"ПолучитьНомерВерсии", none, answer);
  lines_.push_back(Utf16ToUtf8(english_ ? u"GetVersionNumber" : u"ПолучитьНомерВерсии") + ": " + answer);
  return called;
}

// The log shows "..." in place of the XML, which keeps the line short.
bool EquipmentLibrary::ApplicationInformation(const std::string& xml) {
  std::vector<EquipmentLibrary::Argument> arguments = {In(xml)};
  return Step(u"SetApplicationInformation", u"УстановитьИнформациюПриложения", arguments, "...");
}

// The classic method takes just the output, while the newer one takes the equipment type before
// it. The output is last in both, which is why it is read with back().
bool EquipmentLibrary::SettingsPage(bool classic) {
  std::vector<EquipmentLibrary::Argument> arguments;
  if (!classic) arguments.push_back(In(kEquipmentType));
  arguments.emplace_back().out = true;
  const bool done = classic ? Step(u"GetParameters", u"ПолучитьПараметры", arguments, "")
                            : Step(u"EquipmentParameters", u"ПараметрыОборудования", arguments, kEquipmentType);
  return done && CheckDocument(static_cast<int>(EquipmentDocument::Settings), arguments.back().shown);
}

bool EquipmentLibrary::AdditionalActions() {
  std::vector<EquipmentLibrary::Argument> arguments(1);
  arguments[0].out = true;
  return Step(u"GetAdditionalActions", u"ПолучитьДополнительныеДействия", arguments, "") &&
         CheckDocument(static_cast<int>(EquipmentDocument::Actions), arguments[0].shown);
}

// The id is an output although it comes first in the list; the driver matches parameters by
// position, so this order must stay. `deviceId` is written only on success.
bool EquipmentLibrary::Connect(const EquipmentParameters& parameters, std::string& deviceId) {
  std::vector<EquipmentLibrary::Argument> arguments = {EquipmentLibrary::Argument{true, {}, {}}, In(kEquipmentType), In(ParametersXml(parameters))};
  if (!Step(u"ConnectEquipment", u"ПодключитьОборудование", arguments, "...")) return false;
  deviceId = arguments[0].shown;
  return true;
}

bool EquipmentLibrary::Disconnect(const std::string& deviceId) {
  std::vector<EquipmentLibrary::Argument> arguments = {In(deviceId)};
  return Step(u"DisconnectEquipment", u"ОтключитьОборудование", arguments, deviceId);
}

// Both outputs are only logged; the result depends on the method's answer alone.
bool EquipmentLibrary::Test(const EquipmentParameters& parameters) {
  std::vector<EquipmentLibrary::Argument> arguments = {In(kEquipmentType), In(ParametersXml(parameters)), EquipmentLibrary::Argument{true, {}, {}},
                                     EquipmentLibrary::Argument{true, {}, {}}};
  return Step(u"EquipmentTest", u"ТестированиеОборудования", arguments, "...");
}

// Sends one call per parameter and stops at the first refusal. Parameters accepted before that are
// not taken back.
bool EquipmentLibrary::SetParameters(const EquipmentParameters& parameters) {
  std::vector<EquipmentLibrary::Argument> type = {In("EquipmentType"), In(kEquipmentType)};
  if (!Step(u"SetParameter", u"УстановитьПараметр", type, std::string("EquipmentType, ") + kEquipmentType)) return false;
  for (const auto& [name, value] : parameters) {
    std::vector<EquipmentLibrary::Argument> arguments = {In(name), In(value)};
    if (!Step(u"SetParameter", u"УстановитьПараметр", arguments, name + ", " + value)) return false;
  }
  return true;
}

// Takes no inputs: the device is described by the SetParameters calls that must come before it.
bool EquipmentLibrary::Open(std::string& deviceId) {
  std::vector<EquipmentLibrary::Argument> arguments(1);
  arguments[0].out = true;
  if (!Step(u"Open", u"Подключить", arguments, "")) return false;
  deviceId = arguments[0].shown;
  return true;
}

bool EquipmentLibrary::Close(const std::string& deviceId) {
  std::vector<EquipmentLibrary::Argument> arguments = {In(deviceId)};
  return Step(u"Close", u"Отключить", arguments, deviceId);
}

bool EquipmentLibrary::DeviceTest() {
  std::vector<EquipmentLibrary::Argument> arguments(2);
  arguments[0].out = arguments[1].out = true;
  return Step(u"DeviceTest", u"ТестУстройства", arguments, "");
}

// The two outputs appear in the log line only and are not handed to the caller.
bool EquipmentLibrary::OutputParameters(const std::string& deviceId) {
  std::vector<EquipmentLibrary::Argument> arguments = {In(deviceId), EquipmentLibrary::Argument{true, {}, {}}, EquipmentLibrary::Argument{true, {}, {}}};
  return Step(u"GetOutputParameters", u"ПолучитьПараметрыВывода", arguments, deviceId);
}

bool EquipmentLibrary::DisplayOptions(const std::string& deviceId) {
  std::vector<EquipmentLibrary::Argument> arguments = {In(deviceId), EquipmentLibrary::Argument{true, {}, {}}};
  return Step(u"GetCustomerDisplayOptions", u"ПолучитьПараметрыДисплеяПокупателя", arguments, deviceId) &&
         CheckDocument(static_cast<int>(EquipmentDocument::CustomerDisplayOptions), arguments[1].shown);
}

bool EquipmentLibrary::Show(const std::string& deviceId, const std::u16string& text) {
  std::vector<EquipmentLibrary::Argument> arguments = {In(deviceId), EquipmentLibrary::Argument{false, text, {}}};
  std::string shown = Utf16ToUtf8(text);
  // A line feed is logged as a backslash and an n so that the entry stays on one line. The
  // replacement contains no line feed, so the search always moves on. The driver still gets the
  // unchanged text.
  for (size_t at = 0; (at = shown.find('\n', at)) != std::string::npos;) shown.replace(at, 1, "\\n");
  return Step(u"StringOutputOnCustomerDisplay", u"ВывестиСтрокуНаДисплейПокупателя", arguments,
              deviceId + ", \"" + shown + "\"");
}

bool EquipmentLibrary::Clear(const std::string& deviceId) {
  std::vector<EquipmentLibrary::Argument> arguments = {In(deviceId)};
  return Step(u"ClearCustomerDisplay", u"ОчиститьДисплейПокупателя", arguments, deviceId);
}

bool EquipmentLibrary::Action(const std::string& name) {
  std::vector<EquipmentLibrary::Argument> arguments = {In(name)};
  return Step(u"DoAdditionalAction", u"ВыполнитьДополнительноеДействие", arguments, name);
}

// Unlike Step, this neither asks for the last error nor judges the answer; the caller does both if
// it wants to. Only the result is taken here, and the variants in `parameters` stay with the
// caller.
bool EquipmentLibrary::RawCall(const std::u16string& name, std::vector<Variant>& parameters, std::string& answer) {
  Variant result = EmptyVariant();
  std::string error;
  const bool called =
      session_.CallFunction(name, parameters.data(), static_cast<long>(parameters.size()), result, error, true);
  answer = called ? session_.TakeValue(result) : "call failed: " + error;
  lines_.push_back(Utf16ToUtf8(name) + " with " + std::to_string(parameters.size()) + " parameters: " + answer);
  return called;
}

}  // namespace onec_host

#pragma once
// 1C's equipment library as it calls a customer-display driver, one call at a time: each call
// by the method's Russian name (English with `english`), its parameters as the library passes
// them, every XML the driver gives checked (equipment_documents_check), and after an answer of
// false the driver's GetLastError. Every call and its answer is recorded as a line.
#include <string>
#include <utility>
#include <vector>

#include "sim/onec-host/native_session.h"

namespace onec_host {

using EquipmentParameters = std::vector<std::pair<std::string, std::string>>;  // name, value (UTF-8)

class EquipmentLibrary {
 public:
  EquipmentLibrary(NativeSession& session, bool english) : session_(session), english_(english) {}

  // Each answers whether the call went through, the method answered true and its XML passed.
  bool InterfaceRevision(int32_t& revision);
  bool Description();
  bool VersionNumber();
  bool ApplicationInformation(const std::string& xml);
  bool SettingsPage(bool classic);
  bool AdditionalActions();
  bool Connect(const EquipmentParameters& parameters, std::string& deviceId);
  bool Disconnect(const std::string& deviceId);
  bool Test(const EquipmentParameters& parameters);
  // The classic family: EquipmentType first, then each parameter; Open; Close; DeviceTest.
  bool SetParameters(const EquipmentParameters& parameters);
  bool Open(std::string& deviceId);
  bool Close(const std::string& deviceId);
  bool DeviceTest();
  bool OutputParameters(const std::string& deviceId);
  bool DisplayOptions(const std::string& deviceId);
  bool Show(const std::string& deviceId, const std::u16string& text);
  bool Clear(const std::string& deviceId);
  bool Action(const std::string& name);
  // GetLastError: its code and text.
  int32_t LastError(std::string& text);

  struct Argument {
    bool out = false;
    std::u16string text;  // the value of an input
    std::string shown;    // what an output held
  };

  // A call as an arbitrary host makes it, for the checks of wrong counts and types: the
  // method by name with these values, no count check. The answer as shown.
  bool RawCall(const std::u16string& name, std::vector<native_abi::Variant>& parameters, std::string& answer);

  const std::vector<std::string>& Lines() const { return lines_; }
  // Whether every XML checked so far passed.
  bool DocumentsPassed() const { return documentsPassed_; }

 private:
  bool Invoke(std::u16string_view english, std::u16string_view russian, std::vector<Argument>& arguments,
              std::string& answer);
  // Invoke, then a line; false answers get GetLastError's line after them.
  bool Step(std::u16string_view english, std::u16string_view russian, std::vector<Argument>& arguments,
            const std::string& shownArguments);
  bool CheckDocument(int kind, const std::string& xml);
  static std::string ParametersXml(const EquipmentParameters& parameters);

  NativeSession& session_;
  bool english_;
  std::vector<std::string> lines_;
  bool documentsPassed_ = true;
};

}  // namespace onec_host

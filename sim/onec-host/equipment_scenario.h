#pragma once
// What onec-host --equipment plays: the equipment library's calls in its order, on the
// family of methods the driver's revision and the library's own select.
#include <string>
#include <vector>

#include "sim/onec-host/equipment_library.h"

namespace onec_host {

inline constexpr int32_t kClassicRevision = 4002;  // up to it, the classic methods

struct EquipmentRun {
  std::string module;
  int32_t libraryRevision = 4008;
  bool english = false;
  EquipmentParameters parameters;
  EquipmentParameters second;  // a second display of the workplace, when not empty
  std::vector<std::string> actions;
  bool wrongCalls = false;  // also calls with wrong parameter counts and types
};

// Runs the scenario; every call and answer goes to `lines`. 0 when every call answered true
// and every XML passed, 1 otherwise; `error` says why the session itself failed.
int PlayEquipment(const EquipmentRun& run, std::vector<std::string>& lines, std::string& error);

// The sale's texts: three changes of a receipt (long names, totals with no-break spaces).
std::vector<std::u16string> SaleTexts();

}  // namespace onec_host

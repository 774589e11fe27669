#include "driver/core/display_table.h"

#include <algorithm>
#include <cstring>

#include "driver/core/display_connects.h"
#include "driver/core/display_sections.h"
#include "driver/core/result_codes.h"
#include "driver/core/two_row_display.h"
#include "platform/profile.h"
#include "platform/settings_location.h"

namespace driver::core {
namespace {
bool TooLong(const char* text) { return text != nullptr && strnlen(text, kMaxFieldLength + 1) > kMaxFieldLength; }
}  // namespace

CDisplayTable::~CDisplayTable() { CloseAll(); }

void CDisplayTable::CloseAll() {
  for (auto& slot : slots_) {
    if (!slot) continue;
    slot->Disconnect();
    slot.reset();
  }
}

Display* CDisplayTable::Find(const char* key) const {
  if (key == nullptr) return nullptr;
  for (const auto& slot : slots_)
    if (slot && slot->Matches(key)) return slot.get();
  return nullptr;
}

void CDisplayTable::RemoveMatching(const char* key) {
  for (auto& slot : slots_) {
    if (!slot || !slot->Matches(key)) continue;
    slot->Disconnect();
    slot.reset();
  }
}

int32_t CDisplayTable::Place(const char* connectionName, int32_t model, const char* number, bool keepConnection,
                             size_t& slot) {
  if (connectionName == nullptr) return kPortFailed;
  // A cut name could open another device: refuse before anything is removed.
  if (TooLong(connectionName) || TooLong(number)) return kPortFailed;
  if (number != nullptr) {
    if (Find(number) != nullptr) RemoveMatching(number);
  } else {
    RemoveMatching(connectionName);
  }
  const auto free = std::find(slots_.begin(), slots_.end(), nullptr);
  if (free == slots_.end()) return kTableFull;
  if (model != 0) return kUnknownModel;
  auto display = std::make_unique<TwoRowDisplay>();
  display->SetNumber(number);
  display->SetKeepConnection(keepConnection ? 1 : 0);
  *free = std::move(display);
  slot = static_cast<size_t>(free - slots_.begin());
  return kDone;
}

int32_t CDisplayTable::Add(const char* connectionName, int32_t connectionValue, int32_t model, settings_ini::LinkKind linkKind,
                           const char* number, bool keepConnection) {
  size_t slot = 0;
  const int32_t placed = Place(connectionName, model, number, keepConnection, slot);
  if (placed != kDone) return placed;
  Display& added = *slots_[slot];
  const int32_t opened =
      linkKind == settings_ini::LinkKind::Tcp ? added.OpenTcp(connectionName, connectionValue)
                                      : added.OpenSerial(connectionName, connectionValue);
  if (!holdsPorts_) added.Disconnect();
  return opened;
}

int32_t CDisplayTable::Send(const char* key, const char* text) {
  if (text == nullptr) return kPortFailed;
  Display* display = Find(key);
  if (display == nullptr) return kNoSuchDisplay;
  const int32_t sent = display->SendText(text);
  if (!holdsPorts_) display->Disconnect();
  return sent;
}

platform::LinkFailure CDisplayTable::Failure(const char* key) const {
  const Display* display = Find(key);
  return display != nullptr ? display->Failure() : platform::LinkFailure{};
}

std::string CDisplayTable::LastFailure(const char* key) const { return Failure(key).text; }

void CDisplayTable::SetHoldsPorts(bool hold) {
  holdsPorts_ = hold;
  if (hold) return;
  for (auto& slot : slots_)
    if (slot) slot->Disconnect();
}

size_t CDisplayTable::Count() const {
  size_t n = 0;
  for (const auto& slot : slots_) n += slot != nullptr;
  return n;
}

int32_t CDisplayTable::Load() {
  // Every port the table held is closed before any is opened again.
  CloseAll();
  // Without the module's directory there is no file of ours to read: a guessed path
  // could read someone else's file, so the table stays empty. The address of one of the
  // table's own functions names the module the driver's code was loaded from.
  const std::string path = platform::TechnicianFileBeside(kSettingsFileName, reinterpret_cast<const void*>(&ReadSettingsFile));
  if (path.empty()) return 0;
  std::string reason;
  if (const std::optional<platform::Profile> settings = ReadSettingsFile(path, reason)) Fill(*settings);
  return 0;
}

bool CDisplayTable::LoadFrom(const std::string& path, std::string* error) {
  // Read first: a file that cannot be read must leave the table as it was.
  std::string reason;
  const std::optional<platform::Profile> settings = ReadSettingsFile(path, reason);
  if (!settings) {
    if (error != nullptr) *error = reason;
    return false;
  }
  CloseAll();
  Fill(*settings);
  return true;
}

std::vector<CDisplayTable::SectionPlace> CDisplayTable::Place(const std::vector<DisplaySection>& sections) {
  // The table is built as Add builds it, in file order, but nothing is opened yet: a later
  // section that replaces an earlier one leaves that one unopened. A display that fails
  // to be created does not stop the reading.
  std::vector<SectionPlace> places(sections.size());
  std::array<int64_t, kSlots> occupant;  // the section whose display each slot holds; -1 none
  occupant.fill(-1);
  for (size_t i = 0; i < sections.size(); ++i) {
    const DisplaySection& s = sections[i];
    SectionPlace& place = places[i];
    place.result = Place(s.connectionName.c_str(), s.model, s.number.c_str(), s.keepConnection, place.slot);
    // A display gone from its slot, or whose slot the new one took, was removed by this section.
    for (size_t slot = 0; slot < kSlots; ++slot) {
      if (occupant[slot] < 0 || (slots_[slot] && !(place.result == kDone && place.slot == slot))) continue;
      places[static_cast<size_t>(occupant[slot])].inTable = false;
      place.replaced.push_back(static_cast<size_t>(occupant[slot]));
      occupant[slot] = -1;
    }
    if (place.result != kDone) continue;
    place.inTable = true;
    occupant[place.slot] = static_cast<int64_t>(i);
    if (s.linkKind == settings_ini::LinkKind::Tcp) slots_[place.slot]->SetTcpTarget(s.connectionName.c_str(), s.connectionValue);
    else slots_[place.slot]->SetSerialTarget(s.connectionName.c_str(), s.connectionValue);
  }
  return places;
}

std::vector<CDisplayTable::SectionPlace> CDisplayTable::PlaceSections(const std::vector<DisplaySection>& sections) {
  CDisplayTable table;
  std::vector<SectionPlace> places = table.Place(sections);
  for (SectionPlace& place : places) {
    const Display* found = table.Find(sections[&place - places.data()].number.c_str());
    for (size_t other = 0; other < places.size() && found != nullptr; ++other)
      if (places[other].inTable && table.slots_[places[other].slot].get() == found)
        place.receiver = static_cast<int32_t>(other);
  }
  return places;
}

void CDisplayTable::Fill(const platform::Profile& settings) {
  const std::vector<DisplaySection> sections = ReadDisplaySections(settings);
  const std::vector<SectionPlace> places = Place(sections);
  // A table that holds no ports opens none here: each is opened by the send that needs it.
  if (!holdsPorts_) return;
  // Then each display is opened once, as Add would open it: serial devices one after the
  // other in file order, the TCP connects all together.
  std::vector<Display*> tcp;
  for (const SectionPlace& place : places) {
    if (!place.inTable) continue;
    Display* display = slots_[place.slot].get();
    if (display->KindOfLink() == settings_ini::LinkKind::Tcp) {
      tcp.push_back(display);
    } else {
      display->Connect();
      display->ReleaseConnection();
    }
  }
  ConnectTogether(tcp);
}

}  // namespace driver::core

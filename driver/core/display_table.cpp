#include "driver/core/display_table.h"

#include <algorithm>
#include <cstring>

#include "driver/core/result_codes.h"
#include "driver/core/two_row_display.h"

namespace driver {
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

int32_t CDisplayTable::Add(const char* connectionName, int32_t connectionValue, int32_t model, bool useTcp,
                           const char* number, bool keepConnection) {
  size_t slot = 0;
  const int32_t placed = Place(connectionName, model, number, keepConnection, slot);
  if (placed != kDone) return placed;
  Display& added = *slots_[slot];
  const int32_t opened =
      useTcp ? added.OpenTcp(connectionName, connectionValue) : added.OpenSerial(connectionName, connectionValue);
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

std::string CDisplayTable::LastFailure(const char* key) const {
  const Display* display = Find(key);
  return display != nullptr ? display->LastFailure() : std::string();
}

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

}  // namespace driver

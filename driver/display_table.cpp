#include "driver/display_table.h"

#include <cstring>

#include "driver/result_codes.h"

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

IScalesObject* CDisplayTable::Find(const char* key) const {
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

int32_t CDisplayTable::Add(const char* connectionName, int32_t connectionValue, int32_t model, bool useTcp,
                           const char* number, bool keepConnection) {
  if (connectionName == nullptr) return kPortFailed;
  // A cut name could open another device: refuse before anything is removed.
  if (TooLong(connectionName) || TooLong(number)) return kPortFailed;
  if (number != nullptr) {
    if (Find(number) != nullptr) RemoveMatching(number);
  } else {
    RemoveMatching(connectionName);
  }
  std::unique_ptr<IScalesObject>* free = nullptr;
  for (auto& slot : slots_) {
    if (!slot) {
      free = &slot;
      break;
    }
  }
  if (free == nullptr) return kTableFull;
  if (model != 0) return kUnknownModel;
  auto display = std::make_unique<CScalesKRD4>();
  display->SetNumber(number);
  display->SetKeepConnection(keepConnection ? 1 : 0);
  *free = std::move(display);
  IScalesObject& added = **free;
  return useTcp ? added.OpenTcp(connectionName, connectionValue) : added.OpenSerial(connectionName, connectionValue);
}

int32_t CDisplayTable::Send(const char* key, const char* text) {
  if (text == nullptr) return kPortFailed;
  IScalesObject* display = Find(key);
  if (display == nullptr) return kNoSuchDisplay;
  return display->SendText(text);
}

size_t CDisplayTable::Count() const {
  size_t n = 0;
  for (const auto& slot : slots_) n += slot != nullptr;
  return n;
}

}  // namespace driver

#include "zetlc/handle_table.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <new>

namespace zetlc {
namespace {

struct Table {
  std::mutex mutex;
  std::map<uintptr_t, std::shared_ptr<LinkObject>> objects;
  // Odd numbers far from small integers, so no stray value is taken for a handle.
  uintptr_t next = 0x5A000001;
};

Table& TheTable() {
  static Table* table = new Table;  // never destroyed: a caller may still use a handle at exit
  return *table;
}

}  // namespace

void* CreateHandle() {
  std::shared_ptr<LinkObject> object(new (std::nothrow) LinkObject);
  if (!object) return nullptr;
  Table& t = TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  const uintptr_t id = t.next;
  t.next += 2;
  t.objects.emplace(id, std::move(object));
  return reinterpret_cast<void*>(id);
}

std::shared_ptr<LinkObject> FindHandle(void* handle) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
  return it == t.objects.end() ? nullptr : it->second;
}

bool DestroyHandle(void* handle) {
  Table& t = TheTable();
  std::shared_ptr<LinkObject> object;
  {
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
    if (it == t.objects.end()) return false;
    object = std::move(it->second);
    t.objects.erase(it);
  }
  return true;  // the link closes here, outside the lock
}

}  // namespace zetlc

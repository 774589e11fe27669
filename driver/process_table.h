#pragma once
#include <mutex>

#include "driver/display_table.h"

namespace driver {

// The table behind the module's exports, one per process; closed when the module unloads.
// A host may call the exports from several threads at once: a use of the table holds its
// lock for as long as it lasts (a statement such as ProcessTable()->Send(...)), so every
// call is made alone and a second caller waits.
class LockedProcessTable {
 public:
  LockedProcessTable(std::mutex& mutex, CDisplayTable& table) : lock_(mutex), table_(table) {}
  CDisplayTable* operator->() const { return &table_; }

 private:
  std::lock_guard<std::mutex> lock_;
  CDisplayTable& table_;
};

LockedProcessTable ProcessTable();

}  // namespace driver

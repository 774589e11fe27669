#pragma once
// What every component object of the driver holds and does the same way, whatever its host:
// its own display table behind the object's lock, and SentText's answer. A call that touches
// the table, or the state a component keeps beside it, holds the lock (object_lock.h).
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "driver/component/object_lock.h"
#include "driver/core/display_table.h"

namespace driver::component {

class ComponentObject {
 public:
  ComponentObject() = default;
  ~ComponentObject();
  ComponentObject(const ComponentObject&) = delete;
  ComponentObject& operator=(const ComponentObject&) = delete;

  // The object's lock, for the table and whatever the component guards with it.
  [[nodiscard]] std::unique_lock<std::mutex> Lock() const { return lock_.Hold(); }
  // The table; only with the lock held.
  core::CDisplayTable& Table() { return table_; }

  // SentText's answer for the host's key and text (UTF-16): the table's result code, 8 for a
  // key that can match no display. A send cut short by a failure inside (memory) is a text
  // that did not go out: 1.
  int32_t SentText(std::u16string_view key, std::u16string_view text) noexcept;

  // The property GetVersion.
  static std::u16string VersionText();

 private:
  ObjectLock lock_;
  core::CDisplayTable table_;
};

}  // namespace driver::component

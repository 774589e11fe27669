#include "driver/exports/exports.h"

#include <cstring>
#include <string>

#include "driver/component/no_throw.h"
#include "driver/component/version.h"
#include "driver/core/display_table.h"
#include "driver/core/result_codes.h"
#include "driver/exports/process_table.h"
#include "platform/ansi.h"

namespace driver::exports {

LockedProcessTable ProcessTable() {
  static std::mutex mutex;
  static core::CDisplayTable table;
  return LockedProcessTable(mutex, table);
}

namespace {
// When the module is unloaded every port of the process-wide table is closed, so that a
// kept serial device or converter connection is free for the next user. The socket
// library is not started or stopped here: the first socket starts it (platform/socket.h).
struct ModuleLifetime {
  ModuleLifetime() { ProcessTable(); }
  ~ModuleLifetime() { ProcessTable()->CloseAll(); }
} moduleLifetime;
}  // namespace

}  // namespace driver::exports

// Every export answers; nothing thrown inside (memory running out included) reaches the host.

int32_t VORLAN_CALL vr1(void) {
  return driver::component::AnswerOr(driver::core::kDone, [] {
    const auto table = driver::exports::ProcessTable();
    try {
      table->Load();
    } catch (...) {
      // A table read halfway is no configuration: leave it empty, as for a missing file.
      table->CloseAll();
    }
    return driver::core::kDone;
  });
}

int32_t VORLAN_CALL gw1(int32_t number, const char* text) {
  return driver::component::AnswerOr(driver::core::kPortFailed,
                          [&] { return driver::exports::ProcessTable()->Send(std::to_string(number).c_str(), text); });
}

int32_t VORLAN_CALL GetFailureReasonScalesDLL(int32_t number, char* buffer, int32_t size) {
  return driver::component::AnswerOr(driver::core::kPortFailed, [&] {
    if (buffer == nullptr || size <= 0) return driver::core::kPortFailed;
    buffer[0] = '\0';
    const std::string key = std::to_string(number);
    std::string failure;
    {
      // One look at the table: the display found is the one whose reason is read.
      const auto table = driver::exports::ProcessTable();
      if (table->Find(key.c_str()) == nullptr) return driver::core::kNoSuchDisplay;
      failure = table->LastFailure(key.c_str());
    }
    // Kept in UTF-8, as the system gives it; texts cross the exports in the ANSI code page.
    const std::string reason = platform::ansi::FromUtf8(failure);
    // Half a reason would read as a different one.
    if (reason.size() >= static_cast<size_t>(size)) return driver::core::kPortFailed;
    std::memcpy(buffer, reason.c_str(), reason.size() + 1);
    return driver::core::kDone;
  });
}

int32_t VORLAN_CALL aso1(const char* connectionName, int32_t connectionValue, int32_t model, int32_t useTcp,
                         const char* number, int32_t keepConnection) {
  return driver::component::AnswerOr(driver::core::kPortFailed, [&] {
    const auto linkKind = useTcp != 0 ? settings_ini::LinkKind::Tcp : settings_ini::LinkKind::Serial;
    return driver::exports::ProcessTable()->Add(connectionName, connectionValue, model, linkKind, number,
                                                keepConnection != 0);
  });
}

int32_t VORLAN_CALL HoldPortsBetweenCalls(int32_t hold) {
  return driver::component::AnswerOr(driver::core::kDone, [&] {
    driver::exports::ProcessTable()->SetHoldsPorts(hold != 0);
    return driver::core::kDone;
  });
}

int32_t VORLAN_CALL GetVersionScalesDLL(char* buffer, int32_t size) {
  return driver::component::AnswerOr(driver::core::kPortFailed, [&] {
    if (buffer == nullptr) return driver::core::kPortFailed;
    constexpr int32_t needed = sizeof driver::component::kVersionText;
    if (size < needed) {
      // A cut version reported as success would be wrong; leave an empty text where one fits.
      if (size > 0) buffer[0] = '\0';
      return driver::core::kPortFailed;
    }
    std::memcpy(buffer, driver::component::kVersionText, needed);
    return driver::core::kDone;
  });
}

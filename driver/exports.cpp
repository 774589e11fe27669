#include "driver/exports.h"

#include <cstring>
#include <string>

#include "driver/display_table.h"
#include "driver/no_throw.h"
#include "driver/process_table.h"
#include "driver/result_codes.h"
#include "driver/version.h"
#include "platform/ansi.h"

namespace driver {

LockedProcessTable ProcessTable() {
  static std::mutex mutex;
  static CDisplayTable table;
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

}  // namespace driver

// Every export answers; nothing thrown inside (memory running out included) reaches the host.

int32_t VORLAN_CALL vr1(void) {
  return driver::AnswerOr(driver::kDone, [] {
    const auto table = driver::ProcessTable();
    try {
      table->Load();
    } catch (...) {
      // A table read halfway is no configuration: leave it empty, as for a missing file.
      table->CloseAll();
    }
    return driver::kDone;
  });
}

int32_t VORLAN_CALL gw1(int32_t number, const char* text) {
  return driver::AnswerOr(driver::kPortFailed,
                          [&] { return driver::ProcessTable()->Send(std::to_string(number).c_str(), text); });
}

int32_t VORLAN_CALL GetFailureReasonScalesDLL(int32_t number, char* buffer, int32_t size) {
  return driver::AnswerOr(driver::kPortFailed, [&] {
    if (buffer == nullptr || size <= 0) return driver::kPortFailed;
    buffer[0] = '\0';
    const std::string key = std::to_string(number);
    std::string failure;
    {
      // One look at the table: the display found is the one whose reason is read.
      const auto table = driver::ProcessTable();
      if (table->Find(key.c_str()) == nullptr) return driver::kNoSuchDisplay;
      failure = table->LastFailure(key.c_str());
    }
    // Kept in UTF-8, as the system gives it; texts cross the exports in the ANSI code page.
    const std::string reason = platform::ansi::FromUtf8(failure);
    // Half a reason would read as a different one.
    if (reason.size() >= static_cast<size_t>(size)) return driver::kPortFailed;
    std::memcpy(buffer, reason.c_str(), reason.size() + 1);
    return driver::kDone;
  });
}

int32_t VORLAN_CALL aso1(const char* connectionName, int32_t connectionValue, int32_t model, int32_t useTcp,
                         const char* number, int32_t keepConnection) {
  return driver::AnswerOr(driver::kPortFailed, [&] {
    return driver::ProcessTable()->Add(connectionName, connectionValue, model, useTcp != 0, number,
                                       keepConnection != 0);
  });
}

int32_t VORLAN_CALL HoldPortsBetweenCalls(int32_t hold) {
  return driver::AnswerOr(driver::kDone, [&] {
    driver::ProcessTable()->SetHoldsPorts(hold != 0);
    return driver::kDone;
  });
}

int32_t VORLAN_CALL GetVersionScalesDLL(char* buffer, int32_t size) {
  return driver::AnswerOr(driver::kPortFailed, [&] {
    if (buffer == nullptr) return driver::kPortFailed;
    constexpr int32_t needed = sizeof driver::kVersionText;
    if (size < needed) {
      // A cut version reported as success would be wrong; leave an empty text where one fits.
      if (size > 0) buffer[0] = '\0';
      return driver::kPortFailed;
    }
    std::memcpy(buffer, driver::kVersionText, needed);
    return driver::kDone;
  });
}

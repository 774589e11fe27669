// displayctl notify: posts the tool's update message (weight and price) to the
// DisplayAdmin of this user, which logs it in green.
#include <charconv>
#include <cstdint>
#include <iostream>

#include "cli/command.h"
#include "cli/failure.h"
#include "cli/translate.h"
#include "platform/notify.h"

namespace cli {
namespace {

constexpr char kUpdateMessageName[] = "WM_UPDATE_VORLANCD1CDRIVER_V1_0_0";

template <typename T>
bool ParseDecimal(const std::string& text, T& value) {
  const char* end = text.data() + text.size();
  auto [stop, err] = std::from_chars(text.data(), end, value, 10);
  return !text.empty() && err == std::errc() && stop == end;
}

int RunNotify(const std::vector<std::string>& args) {
  if (args.size() != 2) return UsageError(Tr("notify: expected WPARAM and LPARAM"));
  platform::NotifyMessage message;
  // from_chars takes no "-" for an unsigned type, so "-1" is refused rather than wrapped.
  if (!ParseDecimal(args[0], message.wParam))
    return UsageError(Fill(Tr("notify: WPARAM \"%s\" is not a number from 0 to 4294967295"), {args[0]}));
  if (!ParseDecimal(args[1], message.lParam))
    return UsageError(Fill(Tr("notify: LPARAM \"%s\" is not a number from -2147483648 to 2147483647"), {args[1]}));
  std::string error;
  if (!platform::SendNotify(kUpdateMessageName, message, error)) {
    return Fail(Fill(Tr("notify: DisplayAdmin is not running for this user (%s)"), {error}));
  }
  return kExitOk;
}

const CommandRegistrar registrar({
    "notify",
    std::string("notify WPARAM LPARAM\t") + Tr("post the update message to this user's DisplayAdmin"),
    RunNotify,
    Tr("DisplayAdmin logs the weight WPARAM/1000 and the price LPARAM/100."),
});

}  // namespace
}  // namespace cli

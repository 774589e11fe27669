// displayctl notify: posts the tool's update message (weight and price) to the
// DisplayAdmin of this user, which logs it in green.
#include <cstdint>

#include "cli/command.h"
#include "cli/failure.h"
#include "cli/option_parser.h"
#include "cli/translate.h"
#include "platform/notify.h"

namespace cli {
namespace {

constexpr char kUpdateMessageName[] = "WM_UPDATE_VORLANCD1CDRIVER_V1_0_0";

int RunNotify(const std::vector<std::string>& args) {
  OptionParser parser;
  std::vector<std::string> words;
  std::string error;
  if (!parser.Parse(args, words, error)) return UsageError("notify: " + error);
  if (words.size() != 2) return UsageError(Tr("notify: expected WPARAM and LPARAM"));
  const auto wParam = ParseWholeNumber(words[0], 0, UINT32_MAX);
  if (!wParam) return UsageError(Fill(Tr("notify: WPARAM \"%s\" is not a number from 0 to 4294967295"), {words[0]}));
  const auto lParam = ParseWholeNumber(words[1], INT32_MIN, INT32_MAX);
  if (!lParam)
    return UsageError(Fill(Tr("notify: LPARAM \"%s\" is not a number from -2147483648 to 2147483647"), {words[1]}));
  platform::NotifyMessage message;
  message.wParam = static_cast<uint32_t>(*wParam);
  message.lParam = static_cast<int32_t>(*lParam);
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

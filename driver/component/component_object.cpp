#include "driver/component/component_object.h"

#include "driver/component/no_throw.h"
#include "driver/component/sent_text_parameters.h"
#include "driver/component/version.h"
#include "driver/core/result_codes.h"
#include "platform/ansi.h"

namespace driver::component {

// The last reference is gone, so no other call can be under way: no port stays open.
ComponentObject::~ComponentObject() { table_.CloseAll(); }

int32_t ComponentObject::SentText(std::u16string_view key, std::u16string_view text) noexcept {
  return AnswerOr(core::kPortFailed, [&] {
    // The texts are converted before the lock: a long text keeps no other call waiting.
    const SentTextParameters parameters(key, text);
    const auto lock = Lock();
    return parameters.SendTo(table_);
  });
}

std::u16string ComponentObject::VersionText() { return platform::ansi::ToUtf16(kVersionText); }

}  // namespace driver::component

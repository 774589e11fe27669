#include "platform/link_failure.h"

#include "platform/system_error.h"

namespace platform {

LinkFailure SystemLinkFailure(unsigned long code) { return {LinkFailureKindOf(code), SystemErrorText(code)}; }

LinkFailure InvalidArgumentFailure() { return {LinkFailureKind::SettingRefused, InvalidArgumentText()}; }

LinkFailure WriteFailure(LinkFailure failure) {
  if (failure.kind != LinkFailureKind::ConnectionLost) failure.kind = LinkFailureKind::WriteFailed;
  return failure;
}

}  // namespace platform

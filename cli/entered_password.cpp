#include "cli/entered_password.h"

#include "cli/failure.h"
#include "cli/translate.h"

namespace cli {

void KeepInHashForm(platform::ProfileFile& settings, const admin::StoredPassword& stored, const std::string& entered) {
  if (stored.kind != admin::PasswordKind::Legacy) return;
  admin::StoredPassword rewritten = stored;
  std::string error;
  if (!admin::RewriteLegacyPassword(settings, entered, rewritten, error))
    Tell(Fill(Tr("%s: the password stays in its old form: %s"), {settings.Path(), error}));
}

}  // namespace cli

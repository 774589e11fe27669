#include "cli/running_display_admin.h"

#include <filesystem>

#include "admin/core/program_instance.h"
#include "cli/translate.h"
#include "formats/settings_ini.h"
#include "platform/file_read.h"
#include "platform/instance.h"
#include "platform/module_path.h"

namespace cli {

std::vector<std::string> RunningDisplayAdminWarnings(const std::string& settingsPath) {
  std::vector<std::string> warnings;
  for (const platform::InstanceHolder& holder : platform::InstanceHolders(admin::kInstanceName)) {
    if (holder.program.empty()) {
      warnings.push_back(Fill(Tr("warning: DisplayAdmin runs in this session: if it edits %s, its next save writes "
                                 "its own list over this change"),
                              {settingsPath}));
      continue;
    }
    // DisplayAdmin edits the settings.ini beside its program.
    const std::string edited = platform::JoinPath(std::filesystem::path(holder.program).parent_path().string(), settings_ini::kFileName);
    if (!platform::SameExistingFile(edited, settingsPath)) continue;
    warnings.push_back(Fill(Tr("warning: DisplayAdmin (process %s) edits this file: its next save writes its own "
                               "list over this change; close it without saving, then open it again"),
                            {std::to_string(holder.processId)}));
  }
  return warnings;
}

}  // namespace cli

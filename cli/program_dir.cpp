#include "cli/command.h"
#include "platform/module_path.h"

namespace cli {

std::string ProgramDir() { return platform::ExecutableDirectory(); }

}  // namespace cli

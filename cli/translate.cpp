#include "cli/translate.h"

namespace cli {

// No catalogue is installed yet: every message stays in English.
const char* Tr(const char* english) { return english; }

}  // namespace cli

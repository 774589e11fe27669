#include "platform/message_catalog.h"

namespace platform::messages {

// MinGW's toolchain has no gettext: the programs speak English on Windows.
void OpenCatalogue(const char*, const std::string&) {}

const char* Translate(const char*, const char* english) { return english; }

}  // namespace platform::messages

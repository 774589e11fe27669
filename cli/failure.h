#pragma once
// How displayctl tells on standard error what went wrong or what a user should know: one
// line, "displayctl: MESSAGE", the message already in the user's language (Tr, Fill).
#include <string>

#include "cli/command.h"

namespace cli {

// A line that ends nothing: a note, a warning, a fact beside the output.
void Tell(const std::string& message);

// The line for a failure, then its exit status: a failed job unless told otherwise.
int Fail(const std::string& message, int status = kExitFailed);

}  // namespace cli

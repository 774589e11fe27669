#pragma once
// A program's command-line arguments as UTF-8, whatever the system hands to main():
// Windows passes them in the ANSI code page, which cannot hold every character typed.
#include <string>
#include <vector>

namespace platform {

// The arguments after the program's name.
std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace platform

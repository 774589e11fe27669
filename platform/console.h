#pragma once
// Reading a secret from the user: on a terminal the typed characters are not echoed;
// from a pipe or file the input is read as it comes.
#include <string>

namespace platform::console {

bool StdinIsTerminal();

// Reads one line from standard input, without its line break (LF or CR LF). On a terminal
// the prompt goes to the terminal and echo is off while the line is typed.
// False at the end of the input.
bool ReadSecretLine(const std::string& prompt, std::string& line);

}  // namespace platform::console

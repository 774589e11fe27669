#pragma once
// The program's text on a console: messages written as characters, not as bytes of some
// code page, and a secret read from the user: on a terminal the typed characters are not
// echoed; from a pipe or file the input is read as it comes.
#include <functional>
#include <string>

namespace platform::console {

// From here on, std::cout and std::cerr (given UTF-8) reach a Windows console as its own
// characters (WriteConsoleW), whatever the console's code page; redirected to a file or
// a pipe they stay UTF-8 bytes. Nothing to do on Linux, where terminals take UTF-8.
void UseUnicodeConsoleOutput();
// Whether that makes a difference here: true on Windows, whose console takes characters
// while files and pipes take UTF-8; false where every output is UTF-8 bytes.
bool WritesCharactersToConsole();

bool StdinIsTerminal();
// True when standard error is a terminal (a console on Windows), so that a line may be
// redrawn in place; false for a file or a pipe.
bool StderrIsTerminal();

// Reads one line from standard input, without its line break (LF or CR LF). On a terminal
// the prompt goes to the terminal and echo is off while the line is typed.
// False at the end of the input.
bool ReadSecretLine(const std::string& prompt, std::string& line);

namespace detail {
// One line of bytes from `next` (a byte, or -1 at the end of the input), kept only in
// `line`, which leaves no copy behind when it grows. False when nothing came at all.
bool ReadSecretBytes(const std::function<int()>& next, std::string& line);
}  // namespace detail

}  // namespace platform::console

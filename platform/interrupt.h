#pragma once
// A job that must end cleanly when the user interrupts it (Ctrl-C): while requests are
// caught, they only set a flag that the job looks at between its steps, instead of ending
// the program where it stands.
namespace platform::interrupt {

// From now on Ctrl-C (POSIX: SIGINT, SIGTERM and SIGHUP; Windows: Ctrl-C and Ctrl-Break)
// sets the flag. A signal the program was told to ignore stays ignored.
void Catch();

// True once a request came since Catch.
bool Requested();

// The requests end the program again, as before Catch.
void Release();

}  // namespace platform::interrupt

#pragma once
// The shell's message loops: the program's own, the modal windows', and the passes over
// what waits while work goes on. After every message any of them takes, the shell's
// after-message step runs (the update message's queue is read there).
#include <windows.h>

#include <functional>

namespace admin::win32 {

// Replaces the step run after every message (empty: none).
void SetAfterMessage(std::function<void()> step);
// Runs the after-message step now.
void AfterMessage();
// The program's loop, until WM_QUIT; its exit code.
int RunMessageLoop();
// Handles every message that waits now, without waiting for more.
void ProcessPendingMessages();
// Waits for one message and handles it; false when it was WM_QUIT (posted again, so that
// the loop around ends too).
bool HandleNextMessage();

}  // namespace admin::win32

#pragma once
// Replaces a file's content so that a reader sees either the old or the new bytes:
// a temporary file in the same directory (not predictable, never followed), flushed,
// then renamed over the file. A failure leaves the old file whole.
// The replaced file keeps its owner (where the saving user may set it), group and mode;
// on Windows its security descriptor and attributes. A path that is a symbolic link is
// written through to the file it names, but only when the link belongs to the saving user
// or to root; otherwise the save is refused.
#include <functional>
#include <string>

#include "platform/file_read.h"

namespace platform {

// Mode for a file that does not exist yet; the user's umask applies on top.
constexpr unsigned kNewFileMode = 0666;

// False on failure, with the system's text in `error`.
bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error);

// The save of content read with ReadFileForSave (`read`): refused when the file at the path
// is no longer that one (replaced, removed, or put there when there was none), checked
// before the write and again just before the new file takes its place. The reason names
// the file where links lead to another than the path (which the caller names).
// The new file takes its owner, group and mode from the file read, not from whatever the
// path holds meanwhile. `saved` tells the new file, for the next save.
bool SaveOverFileRead(const std::string& path, const FileIdentity& read, const std::string& bytes,
                      FileIdentity& saved, std::string& error);

// The reason SaveOverFileRead gives when the file at the path is no longer the one read.
std::string NoLongerTheFileReadText();

// Test hook: told as a SaveOverFileRead begins, and again once the new content is written
// and about to take the file's place, so that a test can change the file at the path at
// those moments (empty: none).
enum class SaveStep { Begun, Written };
using SaveStepObserver = std::function<void(SaveStep step, const std::string& path)>;
void SetSaveStepObserver(SaveStepObserver observer);

namespace detail {
// Tells the observer; called by each system's save.
void SaveStepReached(SaveStep step, const std::string& path);
}  // namespace detail

}  // namespace platform

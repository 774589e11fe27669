#pragma once
// The file a save of a path replaces, and what a read for such a save may follow (POSIX
// layers only): the path itself, or the file its symbolic links lead to, where each link
// belongs to the saving user or to root. A link that someone else planted in a directory
// they may write must not make this user's save (root's above all) read or rewrite a file
// of the link's choosing.
#include <sys/stat.h>

#include <string>

#include "platform/file_read.h"

namespace platform {

// The directory part of a path ("." for a bare name).
std::string DirectoryOf(const std::string& path);

// False, naming the link, when a link of another user is on the way (or the links loop).
// A name that cannot be looked up is its own target: opening it then gives the reason.
bool ResolveSaveTarget(const std::string& path, std::string& target, std::string& error);

FileIdentity IdentityOf(const struct stat& st);

}  // namespace platform

#pragma once
// Reading a whole file that lies beside a program or that a user picked, without letting
// the file decide how long the reader waits or how much memory it takes: the file is
// opened without blocking (a FIFO or a device never holds the caller), it must be a
// regular file, and it may not be larger than the caller's limit (checked before a byte
// is read, and again while reading, for a file that grows meanwhile).
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

enum class FileReadStatus {
  Read,        // `bytes` holds the whole file
  Missing,     // nothing of that name (or a directory on the way is missing)
  NotRegular,  // a directory, FIFO, device, socket...: refused before reading
  TooLarge,    // larger than the limit: refused, nothing kept
  Failed,      // the system refused (permissions, I/O error...)
};

// `reason` is a short text for the user whenever the status is not Read: the system's
// own text, or one of ours for NotRegular and TooLarge. `bytes` is empty then.
FileReadStatus ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& bytes,
                               std::string& reason);

// The file a read opened, as a save over it later needs it: which file it was, to tell
// whether the name still leads to it, and (POSIX) its owner, group and permission bits,
// which the saved file takes over. Taken from the opened file, never from the name.
struct FileIdentity {
  bool exists = false;       // false: nothing of that name was there
  std::uint64_t device = 0;  // POSIX: the device number; Windows: the volume's serial number
  std::uint64_t file = 0;    // POSIX: the inode; Windows: the file index
  std::uint32_t owner = 0, group = 0, mode = 0;  // POSIX only
  // The same file, or both times nothing.
  bool SameFileAs(const FileIdentity& other) const;
};

// ReadRegularFile for a file whose content may be saved back over it: a symbolic link is
// followed only as the save follows it (the reader's own link or root's: atomic_file.h),
// otherwise the read fails naming the link; `identity` tells the file read (nothing on
// Missing; undefined on other failures).
FileReadStatus ReadFileForSave(const std::string& path, std::size_t maxBytes, std::string& bytes,
                               FileIdentity& identity, std::string& reason);

// Whether both names lead to one existing file (links followed): the same device and inode,
// or on Windows the same volume and file index.
bool SameExistingFile(const std::string& a, const std::string& b);

// The texts ReadRegularFile gives for its own refusals.
std::string NotRegularFileText();
std::string FileTooLargeText(std::size_t maxBytes);

}  // namespace platform

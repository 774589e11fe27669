#pragma once
// INI files as the Windows profile functions treat them:
// - section and key names compare case-insensitively;
// - values lose surrounding blanks, and a value in a matching pair of double or single
//   quotes loses the quotes; a line without "=" inside a section is ignored;
// - CR LF, LF and a lone CR each end a line;
// - a section that appears more than once is read from its first copy only, and it
//   exists when that copy holds at least one key;
// - writing a key replaces its value in place, or appends the key to the first copy of
//   its section, or appends the section at the end; deleting a key removes it from the
//   first copy; erasing a section removes every copy with its keys; everything else
//   (comments, order, other sections, line endings) stays byte for byte.
// Bytes are 8-bit text in the ANSI code page; callers convert with platform/ansi.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_read.h"

namespace platform {

class Profile {
 public:
  Profile() = default;
  // A text of 4 GiB or more reads as empty (no file of ours comes near that).
  static Profile Parse(std::string bytes);
  const std::string& Bytes() const;

  bool HasSection(std::string_view section) const;
  // The names of the sections that exist (as HasSection says), each once as its first copy
  // spells it, in file order.
  std::vector<std::string> Sections() const;
  std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  std::string GetString(std::string_view section, std::string_view key, std::string_view fallback) const;
  // An optional sign and the leading digits, as the Windows profile reader takes them
  // ("+678abc" gives 678, "xyz" gives 0); missing or empty: the fallback.
  int32_t GetLeadingInteger(std::string_view section, std::string_view key, int32_t fallback) const;
  // The whole value as a number, decimal or hexadecimal after "0x" or "$"; anything else
  // gives the fallback.
  int32_t GetWholeInteger(std::string_view section, std::string_view key, int32_t fallback) const;

  // A name that is empty or could not be read back as itself (a line break, "=" in a key,
  // "]" in a section, a key starting with "[" or ";") changes nothing. A value is cut at
  // its first line break or zero byte, so it cannot add lines of its own.
  void Set(std::string_view section, std::string_view key, std::string_view value);
  void DeleteKey(std::string_view section, std::string_view key);
  // Removes every copy of the section: headers, keys and other lines; comment lines stay.
  void EraseSection(std::string_view section);

 private:
  // A section header or a key line; blank lines, comments and other lines are not kept,
  // so the index stays small whatever the file holds. Offsets into bytes_.
  struct Entry {
    uint32_t begin = 0;       // first byte of the line
    uint32_t end = 0;         // end of its text, before the line ending
    uint32_t next = 0;        // first byte after the line ending
    uint32_t nameBegin = 0;   // section or key name, trimmed
    uint32_t nameEnd = 0;
    uint32_t valueBegin = 0;  // a key's value, trimmed, quotes still on
    uint32_t valueEnd = 0;
    bool isSection = false;
  };

  void Index();
  // Reads the lines from `from` (a line start) through the line that starts at or before
  // `last`: appends an entry for each header and key to `out`, or only counts them when
  // `out` is null. Returns where it stopped: the start of the next line, or the end.
  size_t IndexLines(size_t from, size_t last, std::vector<Entry>* out, size_t& count) const;
  std::string_view Name(const Entry& e) const;
  // The index of the first header of the section, or none.
  std::optional<size_t> FirstCopy(std::string_view section) const;
  // The first key line of that name in the first copy of the section, or none.
  std::optional<size_t> FindKey(std::string_view section, std::string_view key) const;
  std::string LineEnding() const;
  // Replaces bytes [begin, end) and reads again only the lines around them: a save sets
  // dozens of keys in a row, and each must not cost a reading of the whole file.
  void Replace(size_t begin, size_t end, std::string_view with);

  std::string bytes_;
  std::vector<Entry> entries_;
};

// The largest profile file read: settings.ini of 101 displays is some 25 KB.
inline constexpr std::size_t kMaxProfileFileSize = 1024 * 1024;

// A profile file on disk that the tool edits. Reading a missing file gives an empty
// profile; every Save replaces the file atomically (one rename), so a batch of changes is
// one step. The file is read as a save may then write it: a symbolic link only as the save
// follows it, and the save goes over the file read or not at all (atomic_file.h).
class ProfileFile {
 public:
  explicit ProfileFile(std::string path);
  // Rereads the file; false (with the reason) when it exists but cannot be read: the
  // system refuses, it is no regular file, it is larger than kMaxProfileFileSize, or a
  // symbolic link of another user leads to it. The content then stays as it was, and
  // nothing is saved until a reading succeeds.
  bool Reload(std::string& error);
  const std::string& Path() const { return path_; }
  Profile& Content() { return content_; }
  const Profile& Content() const { return content_; }
  // False, with the reason, when the file could not be written, or when the file at the
  // path is no longer the one last read (nor the one last saved); the old file stays whole.
  // Before any reading, a save only creates the file.
  bool Save(std::string& error);

 private:
  std::string path_;
  Profile content_;
  // The file the content belongs to, which a save may replace; none after a failed read.
  std::optional<FileIdentity> file_ = FileIdentity{};
};

}  // namespace platform

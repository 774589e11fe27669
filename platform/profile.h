#pragma once
// INI files as the Windows profile functions treat them:
// - section and key names compare case-insensitively;
// - values lose surrounding blanks, and a value in a matching pair of double or single
//   quotes loses the quotes; a line without "=" inside a section is ignored;
// - a section exists when it holds at least one key;
// - writing a key replaces its value in place, or appends the key to its section, or
//   appends the section at the end; deleting a key or erasing a section removes just
//   those lines; everything else (comments, order, other sections, line endings) stays
//   byte for byte.
// Bytes are 8-bit text in the ANSI code page; callers convert with platform/ansi.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Profile {
 public:
  Profile() = default;
  static Profile Parse(std::string bytes);
  const std::string& Bytes() const;

  bool HasSection(std::string_view section) const;
  std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  std::string GetString(std::string_view section, std::string_view key, std::string_view fallback) const;
  // The driver's reader, as the Windows profile reader behaves: optional sign and the
  // leading digits ("+678abc" gives 678, "xyz" gives 0); missing or empty: the fallback.
  int32_t GetIntDriver(std::string_view section, std::string_view key, int32_t fallback) const;
  // The tool's reader: the whole value must be a number, decimal or hexadecimal after
  // "0x" or "$"; anything else gives the fallback.
  int32_t GetIntTool(std::string_view section, std::string_view key, int32_t fallback) const;

  void Set(std::string_view section, std::string_view key, std::string_view value);
  void DeleteKey(std::string_view section, std::string_view key);
  void EraseSection(std::string_view section);

 private:
  std::string bytes_;
};

// A profile file on disk. Reading a missing file gives an empty profile; every Save
// replaces the file atomically (one rename), so a batch of changes is one step.
class ProfileFile {
 public:
  explicit ProfileFile(std::string path);
  // Rereads the file; false (with the system's text) when it exists but cannot be read.
  bool Reload(std::string& error);
  const std::string& Path() const { return path_; }
  Profile& Content() { return content_; }
  const Profile& Content() const { return content_; }
  // False, with the system's text, when the file could not be written; the old file stays whole.
  bool Save(std::string& error);

 private:
  std::string path_;
  Profile content_;
};

}  // namespace platform

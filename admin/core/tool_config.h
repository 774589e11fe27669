#pragma once
// The tool's own configuration, DisplayAdmin.conf beside the program (profile format):
//   [firmware]   FileKey    = the 22-byte key of encoded firmware files as 44 hex digits
//   [converters] AccessCode = the converters' access code, six decimal digits
// A value is checked where it is needed; a missing or malformed one gives a message
// naming the file and the key, never a built-in default.
#include <string>

#include "platform/profile.h"

namespace admin {

inline constexpr char kToolConfigName[] = "DisplayAdmin.conf";

class ToolConfig {
 public:
  // DisplayAdmin.conf in the directory of the running program, or in the settings folder the
  // Windows package recorded.
  static ToolConfig LoadBesideProgram();
  static ToolConfig Load(const std::string& path);

  const std::string& Path() const { return path_; }

  // False, with a message (UTF-8) for the user, when the value is missing or malformed.
  bool FirmwareFileKey(std::string& key, std::string& error) const;
  bool ConverterAccessCode(std::string& code, std::string& error) const;

 private:
  bool Value(const char* section, const char* key, std::string& value, std::string& error) const;

  std::string path_;
  std::string readError_;  // the system's text when the file could not be read
  platform::Profile profile_;
};

}  // namespace admin

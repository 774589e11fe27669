#include "admin/core/tool_config.h"

#include "admin/core/firmware/image_reader.h"
#include "platform/file_read.h"
#include "platform/settings_location.h"

namespace admin {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string KeyName(const char* section, const char* key) { return std::string("[") + section + "] " + key; }

}  // namespace

ToolConfig ToolConfig::LoadBesideProgram() {
  return Load(platform::TechnicianFileBeside(kToolConfigName));
}

ToolConfig ToolConfig::Load(const std::string& path) {
  ToolConfig config;
  config.path_ = path;
  std::string bytes;
  if (platform::ReadRegularFile(path, platform::kMaxProfileFileSize, bytes, config.readError_) ==
      platform::FileReadStatus::Read) {
    config.profile_ = platform::Profile::Parse(std::move(bytes));
  }
  return config;
}

bool ToolConfig::Value(const char* section, const char* key, std::string& value, std::string& error) const {
  if (!readError_.empty()) {
    error = "Не удалось прочитать значение " + KeyName(section, key) + " из файла настроек программы " + path_ +
            ": " + readError_;
    return false;
  }
  auto found = profile_.Get(section, key);
  if (!found || found->empty()) {
    error = "В файле настроек программы " + path_ + " не задано значение " + KeyName(section, key) + ".";
    return false;
  }
  value = std::move(*found);
  return true;
}

bool ToolConfig::FirmwareFileKey(std::string& key, std::string& error) const {
  std::string text;
  if (!Value("firmware", "FileKey", text, error)) return false;
  std::string bytes;
  bool wellFormed = text.size() == 2 * firmware::kFileKeySize;
  for (std::size_t i = 0; wellFormed && i < text.size(); i += 2) {
    const int high = HexDigit(text[i]);
    const int low = HexDigit(text[i + 1]);
    wellFormed = high >= 0 && low >= 0;
    bytes += static_cast<char>(high << 4 | low);
  }
  if (!wellFormed) {
    error = "Ключ файлов прошивки " + KeyName("firmware", "FileKey") + " в файле " + path_ +
            " должен состоять из 44 шестнадцатеричных цифр.";
    return false;
  }
  key = std::move(bytes);
  return true;
}

bool ToolConfig::ConverterAccessCode(std::string& code, std::string& error) const {
  std::string text;
  if (!Value("converters", "AccessCode", text, error)) return false;
  bool wellFormed = text.size() == 6;
  for (const char c : text) wellFormed = wellFormed && c >= '0' && c <= '9';
  if (!wellFormed) {
    error = "Код доступа конвертеров " + KeyName("converters", "AccessCode") + " в файле " + path_ +
            " должен состоять из шести десятичных цифр.";
    return false;
  }
  code = std::move(text);
  return true;
}

}  // namespace admin

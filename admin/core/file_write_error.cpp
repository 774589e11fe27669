#include "admin/core/file_write_error.h"

#include "platform/save_location.h"

namespace admin {

std::string FileWriteErrorText(const std::string& path, const std::string& reason) {
  const platform::SaveLocation location = platform::InspectSaveLocation(path);
  std::string text = "Ошибка записи в файл \"" + location.file + "\": " + reason;
  if (location.notPermitted && !location.group.empty())
    text += ": добавьте пользователя в группу " + location.group + " («usermod -aG " + location.group +
            " ПОЛЬЗОВАТЕЛЬ», затем войдите заново)";
  return text;
}

}  // namespace admin

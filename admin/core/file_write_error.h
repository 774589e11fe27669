#pragma once
// The message of a settings file that could not be written, as the tool shows it.
#include <string>

namespace admin {

// "Ошибка записи в файл "FILE": REASON", naming the file the save replaces (where the
// path's links lead, not the link beside the program), and where this user may not save
// there but a group's members may, which group to join.
std::string FileWriteErrorText(const std::string& path, const std::string& reason);

}  // namespace admin

#pragma once
// The tool's pictures, drawn rather than shipped: the window and tray icon, and the
// pictures of the tool-bar buttons and of the host field's button.
#include <QIcon>

namespace admin {

QIcon ApplicationIcon();
QIcon AddIcon();
QIcon RemoveIcon();
QIcon SearchIcon();

}  // namespace admin

#pragma once
// DisplayAdmin speaks Russian, and so must what Qt draws for it: the standard buttons of
// message boxes and dialogs, the file dialog, the context menus of text fields.

namespace admin {

// Installs Qt's own Russian translations (qtbase_ru.qm from Qt's translations directory) into
// the running application; false when they are not installed, and Qt's texts stay English.
bool InstallQtRussianTranslations();

}  // namespace admin

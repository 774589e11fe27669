#pragma once
// A program's own messages in the user's language, from compiled message catalogues in
// GNU gettext's form. On Linux the language is the one the environment chooses for
// messages (LANGUAGE, LC_ALL, LC_MESSAGES, LANG) and the catalogue is
// <locale dir>/<language>/LC_MESSAGES/<domain>.mo. On Windows, which has no gettext, the
// language is the user's interface language and the catalogue is built into the program:
// the resource of type RCDATA named <domain>_<language> ("displayctl_ru").
#include <string>

namespace platform::messages {

// Chooses the user's language for messages and looks for the catalogue of `domain` (in
// `localeDir` on Linux). Translations come back in UTF-8, whatever the locale's character
// set; so do the system's own error texts, which follow the same language from then on.
void OpenCatalogue(const char* domain, const std::string& localeDir);

// The translation of `english` in the catalogue of `domain`, or `english`.
const char* Translate(const char* domain, const char* english);

}  // namespace platform::messages

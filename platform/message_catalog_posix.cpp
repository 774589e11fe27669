#include "platform/message_catalog.h"

#include <libintl.h>
#include <locale.h>

namespace platform::messages {

void OpenCatalogue(const char* domain, const std::string& localeDir) {
  // Only the messages' category: numbers and character classes stay as the program expects.
  setlocale(LC_MESSAGES, "");
  if (!localeDir.empty()) bindtextdomain(domain, localeDir.c_str());
  bind_textdomain_codeset(domain, "UTF-8");
  // The system's error texts are converted to the character set of LC_CTYPE, which stays
  // "C" here and would turn every Cyrillic letter into "?".
  bind_textdomain_codeset("libc", "UTF-8");
  textdomain(domain);
}

const char* Translate(const char* domain, const char* english) { return dgettext(domain, english); }

}  // namespace platform::messages

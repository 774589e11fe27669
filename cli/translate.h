#pragma once
// displayctl's own messages in the user's language. Every text of ours that a person reads
// goes through Tr(); the texts the display system itself defines (the driver's and the
// display's Russian messages) are printed as they stand and never go through it.
#include <initializer_list>
#include <string>

namespace cli {

// The translation of `english` for the user's language (the catalogue "displayctl"), or
// `english` itself when there is none. The text comes back in UTF-8. Usable from the first
// moment of the program: the catalogue is opened at the first call.
const char* Tr(const char* english);

// A translated message with its values put in: "%s" takes the next of `values`, "%N$s" the
// N-th, "%%" is a percent sign; as gettext's c-format, which lets a translation keep the
// sentence whole and reorder the values (msgfmt --check holds it to the same values).
std::string Fill(const std::string& pattern, std::initializer_list<std::string> values);

}  // namespace cli
